#pragma once

#include "core/ConversionFamily.h"
#include "execution/ConversionRequest.h"

#include <array>
#include <functional>

namespace quorvane {

// The conversions a build can run: at most one converter for each conversion family. The executor
// hands every convert operation to it. Each family's library registers its own converters
// (ImageConverters, DocumentConverters, VideoConverters, SpreadsheetConverters) and the
// application gives the filled registry to its Executor; tests register their own.
class ConversionRegistry
{
public:
    // Writes the request's whole output at its temporary path. Throws FileFailure.
    using Converter = std::function<void(const ConversionRequest& request)>;

    // Gives the family its converter. Throws std::logic_error when the family already has one:
    // two libraries claiming the same files is a fault of the build, never settled silently.
    void add(ConversionFamily family, Converter converter);
    bool handles(ConversionFamily family) const;

    // Runs the request through the converter of its source's family (ConversionFamily::of; images
    // for a source of no family). Throws the converter's FileFailure. A family without a converter
    // fails with its own code: other(-2) for images (no output can be created), and the code of an
    // unreadable source for the others: -4 documents, -5 PDFs, -7 videos, -9 workbooks.
    void convert(const ConversionRequest& request) const;

private:
    std::array<Converter, ConversionFamily::allCases.size()> m_converters;
};

} // namespace quorvane
