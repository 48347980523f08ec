#include "core/ConversionPlans.h"

#include "core/ConversionRefusal.h"
#include "core/Paths.h"
#include "core/UniqueDestinations.h"

#include <QCoreApplication>

namespace quorvane {

// The name templates, listed for the translation tools; "%1" is the base name.
static const char* const siblingTemplates[] = {
    QT_TRANSLATE_NOOP("SiblingName", "%1 (pages)"),
    QT_TRANSLATE_NOOP("SiblingName", "%1 (feuilles)"),
    QT_TRANSLATE_NOOP("SiblingName", "%1 (compressée)"),
    QT_TRANSLATE_NOOP("SiblingName", "%1-son"),
};

Proposal proposeConversions(const QList<Path>& files, std::optional<int> maxPixelSide,
                            const DestinationRule& destination)
{
    Proposal proposal;
    Plan plan;
    for (const Path& file : files) {
        const auto status = fileStat(file);
        if (!status) {
            proposal.skipped.append({file, SkippedFile::Reason::Kind::missing});
            continue;
        }
        if (isDirectory(*status)) {
            proposal.skipped.append({file, SkippedFile::Reason::Kind::isFolder});
            continue;
        }
        Path target;
        try {
            target = destination(file);
        } catch (const ConversionRefusal& refusal) {
            proposal.skipped.append({file, refusal.reason});
            continue;
        }
        if (isDataless(*status)) {
            proposal.skipped.append({file, SkippedFile::Reason::Kind::inCloud});
            continue;
        }
        const Path folder = parentPath(file);
        if (!plan.scope.contains(folder))
            plan.scope.append(folder);
        plan.operations.append(FileOperation::convert(file, target, maxPixelSide));
    }
    proposal.plan = uniqueDestinations(plan);
    proposal.overflowCount = 0;
    return proposal;
}

QString siblingName(const Path& file, const QString& suffix)
{
    Q_UNUSED(siblingTemplates);
    const QByteArray source = (QStringLiteral("%1") + suffix).toUtf8();
    const QString base = deletingPathExtension(lastComponent(file));
    return QCoreApplication::translate("SiblingName", source.constData()).arg(base);
}

const QSet<QString>& documentExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("docx"), QStringLiteral("doc"),
                                          QStringLiteral("odt"), QStringLiteral("rtf"),
                                          QStringLiteral("txt")};
    return extensions;
}

bool isDocument(const Path& file)
{
    return documentExtensions().contains(lowerExtension(file));
}

QString lowerExtension(const Path& file)
{
    return pathExtension(lastComponent(file)).toLower();
}

Path replacingExtension(const Path& file, const QString& extension)
{
    return appendingComponent(parentPath(file),
                              deletingPathExtension(lastComponent(file)) + QLatin1Char('.') + extension);
}

} // namespace quorvane
