#include "execution/ConversionRegistry.h"

#include "execution/FileFailure.h"

#include <stdexcept>

namespace quorvane {

namespace {

// Each family's code for a conversion this build has no converter for.
constexpr std::array<std::pair<ConversionFamily::Case, int>, 5> missingCodes{{
    {ConversionFamily::images, FailureReason::imageOutputNotCreatable},
    {ConversionFamily::documents, FailureReason::documentUnreadable},
    {ConversionFamily::pdfs, FailureReason::pdfUnreadable},
    {ConversionFamily::videos, FailureReason::noVideoExporter},
    {ConversionFamily::spreadsheets, FailureReason::workbookUnreadable},
}};
static_assert(missingCodes.size() == ConversionFamily::allCases.size(), "every family needs its code");

int missingConverterCode(ConversionFamily family)
{
    for (const auto& [known, code] : missingCodes)
        if (known == ConversionFamily::Case(family))
            return code;
    return FailureReason::imageOutputNotCreatable;
}

size_t slot(ConversionFamily family)
{
    return static_cast<size_t>(ConversionFamily::Case(family));
}

} // namespace

void ConversionRegistry::add(ConversionFamily family, Converter converter)
{
    Converter& place = m_converters[slot(family)];
    if (place)
        throw std::logic_error("two converters registered for one conversion family");
    place = std::move(converter);
}

bool ConversionRegistry::handles(ConversionFamily family) const
{
    return bool(m_converters[slot(family)]);
}

void ConversionRegistry::convert(const ConversionRequest& request) const
{
    const ConversionFamily family = ConversionFamily::of(request.source).value_or(ConversionFamily::images);
    const Converter& converter = m_converters[slot(family)];
    if (!converter)
        throw FileFailure(FailureReason::other(missingConverterCode(family)));
    converter(request);
}

} // namespace quorvane
