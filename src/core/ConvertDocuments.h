#pragma once

#include "core/ConversionPlans.h"
#include "core/Proposal.h"

#include <QHashFunctions>
#include <array>
#include <optional>

namespace quorvane {

// Documents converted to another document format, each beside its source.
struct ConvertDocuments
{
    // Declared in this order.
    enum class Format
    {
        docx,
        odt,
        rtf,
        txt,
        html
    };
    static constexpr std::array<Format, 5> allFormats{Format::docx, Format::odt, Format::rtf, Format::txt,
                                                      Format::html};

    Format format = Format::docx;

    // "docx", "odt", "rtf", "txt", "html".
    static QString rawValue(Format format);
    // The format whose raw value is the lower-cased extension, or none.
    static std::optional<Format> formatForExtension(const QString& extension);

    Proposal propose(const QList<Path>& files) const;
    // rapport.doc to docx gives rapport.docx. Refuses a file that is not a document
    // (notADocument) and one already in the format (alreadyInFormat).
    Path destination(const Path& source) const;
    // The same, the refusal as a reason.
    Conversion conversion(const Path& source) const;

    friend bool operator==(const ConvertDocuments&, const ConvertDocuments&) = default;
};

size_t qHash(const ConvertDocuments& action, size_t seed = 0);

} // namespace quorvane
