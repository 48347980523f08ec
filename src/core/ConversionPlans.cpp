#include "core/ConversionPlans.h"

#include "core/ConversionRefusal.h"
#include "core/Paths.h"
#include "core/ProposalBuilder.h"

#include <QCoreApplication>

namespace quorvane {

// The name templates, listed for the translation tools; "%1" is the base name.
static const char* const siblingTemplates[] = {
    QT_TRANSLATE_NOOP("SiblingName", "%1 (pages)"),
    QT_TRANSLATE_NOOP("SiblingName", "%1 (feuilles)"),
    QT_TRANSLATE_NOOP("SiblingName", "%1 (compressée)"),
    QT_TRANSLATE_NOOP("SiblingName", "%1-son"),
};

Path destinationOf(const Conversion& conversion)
{
    if (const auto* reason = std::get_if<SkippedFile::Reason::Kind>(&conversion))
        throw ConversionRefusal(*reason);
    return std::get<Path>(conversion);
}

Proposal proposeConversions(const QList<Path>& files, std::optional<int> maxPixelSide,
                            SkippedFile::Reason::Kind notApplicable, const ConversionRule& rule,
                            const ConversionReadAhead& readAhead)
{
    ProposalBuilder builder(files);
    if (readAhead)
        readAhead(builder.statusesAhead());
    for (const Path& file : files) {
        const auto status = builder.admitRegularFile(file, notApplicable);
        if (!status)
            continue;
        // Most files of a folder are refused: the rule answers a reason rather than throwing it.
        Conversion conversion = rule(file, *status);
        if (const auto* reason = std::get_if<SkippedFile::Reason::Kind>(&conversion)) {
            builder.skip(file, *reason);
            continue;
        }
        const Path target = std::move(std::get<Path>(conversion));
        if (isDataless(*status)) {
            builder.skip(file, SkippedFile::Reason::Kind::inCloud);
            continue;
        }
        builder.add(FileOperation::convert(file, target, maxPixelSide));
    }
    return builder.finish();
}

QString siblingName(const Path& file, const QString& suffix, const QString& extension)
{
    Q_UNUSED(siblingTemplates);
    const QByteArray source = (QStringLiteral("%1") + suffix).toUtf8();
    const QString pattern = QCoreApplication::translate("SiblingName", source.constData());
    const QString tail = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    // The base is measured against what the pattern adds around it.
    const QString added = QString(pattern).replace(QStringLiteral("%1"), QString()) + tail;
    const QString base = deletingPathExtension(lastComponent(file));
    const QString fitting = fittingName(base, added);
    return pattern.arg(fitting.chopped(added.size())) + tail;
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
    return appendingComponent(parentPath(file), fittingName(deletingPathExtension(lastComponent(file)),
                                                            QLatin1Char('.') + extension));
}

} // namespace quorvane
