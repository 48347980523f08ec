#pragma once

#include "core/Path.h"

#include <QList>
#include <array>
#include <optional>

namespace quorvane {

// Which kind of conversion applies to a file. The conversion registry picks the converter by it, and
// the shell offers the formats of the family most of the selection holds.
class ConversionFamily
{
public:
    // Declared in this order; the order breaks ties in dominant() and feeds hashing.
    enum Case
    {
        images,
        documents,
        pdfs,
        videos,
        spreadsheets
    };
    static constexpr std::array<Case, 5> allCases{images, documents, pdfs, videos, spreadsheets};

    constexpr ConversionFamily(Case value)
        : m_case(value)
    {
    }
    constexpr operator Case() const { return m_case; }

    // The family of a file from its name alone (the file need not exist): an image, PDF or movie
    // type first, then the ".xlsx" workbooks, then the document extensions. None for the rest,
    // audio included.
    static std::optional<ConversionFamily> of(const Path& file);

    // The family most files hold; on equal counts the earlier case wins, and a selection where no
    // file has a family (an empty one too) gives images.
    static ConversionFamily dominant(const QList<Path>& files);

private:
    Case m_case;
};

size_t qHash(ConversionFamily family, size_t seed = 0);

} // namespace quorvane
