/*
 * Sorts files into conversion families by extension alone, without opening them, and picks the
 * family most frequent in a selection. Answers are cached by extension.
 */
#include "core/ConversionFamily.h"

#include "core/ConversionPlans.h"
#include "platform/TypeRegistry.h"

#include <QHash>

namespace quorvane {

using platform::TypeRegistry;

namespace {

// The family a lower-case extension gives.
std::optional<ConversionFamily> familyOfExtension(const QString& extension)
{
    // The registry decides first; the extension tests below serve only types it does not place.
    if (const auto type = TypeRegistry::dataTypeForExtension(extension)) {
        if (TypeRegistry::conforms(*type, QStringLiteral("public.image")))
            return ConversionFamily::images;
        if (TypeRegistry::conforms(*type, QStringLiteral("com.adobe.pdf")))
            return ConversionFamily::pdfs;
        if (TypeRegistry::conforms(*type, QStringLiteral("public.movie")))
            return ConversionFamily::videos;
    }
    // Tested before the document extensions, so "xlsx" is a spreadsheet whatever that list holds.
    if (extension == QLatin1String("xlsx"))
        return ConversionFamily::spreadsheets;
    if (documentExtensions().contains(extension))
        return ConversionFamily::documents;
    return std::nullopt;
}

} // namespace

std::optional<ConversionFamily> ConversionFamily::of(const Path& file)
{
    // Kept per thread: planning asks for the same few extensions over thousands of files.
    thread_local QHash<QString, std::optional<ConversionFamily>> byExtension;
    const QString extension = lowerExtension(file);
    auto it = byExtension.constFind(extension);
    // An extension without a family is kept too, so it is not looked up again.
    if (it == byExtension.constEnd())
        it = byExtension.insert(extension, familyOfExtension(extension));
    return *it;
}

ConversionFamily ConversionFamily::dominant(const QList<Path>& files)
{
    // Indexed by the enumerator's value, which must stay below the number of cases.
    std::array<int, allCases.size()> counts{};
    for (const Path& file : files)
        if (const auto family = of(file))
            ++counts[static_cast<size_t>(Case(*family))];
    Case best = images;
    // Only a strictly greater count wins: with 2 images and 2 videos the answer is images, as it
    // is for an empty list.
    for (const Case family : allCases)
        if (counts[family] > counts[best])
            best = family;
    return best;
}

size_t qHash(ConversionFamily family, size_t seed)
{
    return QtPrivate::QHashCombine()(seed, static_cast<int>(ConversionFamily::Case(family)));
}

} // namespace quorvane
