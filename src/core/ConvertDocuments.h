#pragma once

#include <QString>
#include <optional>

namespace quorvane {

// A document conversion: the text format the copies are written in.
struct ConvertDocuments
{
    // Declared in this order; the raw values are the words themselves.
    enum class Format
    {
        docx,
        odt,
        rtf,
        txt,
        html
    };

    Format format = Format::docx;

    static QString rawValue(Format format);
    // The format whose raw value equals the lower-cased extension, or none.
    static std::optional<Format> formatForExtension(const QString& extension);

    friend bool operator==(const ConvertDocuments&, const ConvertDocuments&) = default;
};

} // namespace quorvane
