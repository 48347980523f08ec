#include "core/ConvertDocuments.h"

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
    return {};
}

std::optional<ConvertDocuments::Format> ConvertDocuments::formatForExtension(const QString& extension)
{
    const QString lower = extension.toLower();
    for (Format format : {Format::docx, Format::odt, Format::rtf, Format::txt, Format::html}) {
        if (rawValue(format) == lower)
            return format;
    }
    return std::nullopt;
}

} // namespace quorvane
