#include "core/ConvertDocuments.h"

#include "core/ConversionPlans.h"

namespace quorvane {

QString ConvertDocuments::rawValue(Format format)
{
    switch (format) {
    case Format::docx:
        return QStringLiteral("docx");
    case Format::odt:
        return QStringLiteral("odt");
    case Format::rtf:
        return QStringLiteral("rtf");
    case Format::txt:
        return QStringLiteral("txt");
    case Format::html:
        return QStringLiteral("html");
    }
    return QString();
}

std::optional<ConvertDocuments::Format> ConvertDocuments::formatForExtension(const QString& extension)
{
    const QString lower = extension.toLower();
    for (const Format format : allFormats)
        if (rawValue(format) == lower)
            return format;
    return std::nullopt;
}

Path ConvertDocuments::destination(const Path& source) const
{
    return destinationOf(conversion(source));
}

Conversion ConvertDocuments::conversion(const Path& source) const
{
    const QString extension = lowerExtension(source);
    if (!documentExtensions().contains(extension))
        return SkippedFile::Reason::Kind::notADocument;
    if (extension == rawValue(format))
        return SkippedFile::Reason::Kind::alreadyInFormat;
    return replacingExtension(source, rawValue(format));
}

Proposal ConvertDocuments::propose(const QList<Path>& files) const
{
    return proposeConversions(
        files, std::nullopt, SkippedFile::Reason::Kind::notADocument,
        [this](const Path& source, const platform::FileStatus&) { return conversion(source); });
}

size_t qHash(const ConvertDocuments& action, size_t seed)
{
    return QtPrivate::QHashCombine()(seed, static_cast<int>(action.format));
}

} // namespace quorvane
