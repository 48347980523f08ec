#include "core/ConversionFamily.h"

#include "core/ConversionPlans.h"
#include "platform/TypeRegistry.h"

namespace quorvane {

using platform::TypeRegistry;

std::optional<ConversionFamily> ConversionFamily::of(const Path& file)
{
    const QString extension = lowerExtension(file);
    if (const auto type = TypeRegistry::dataTypeForExtension(extension)) {
        if (TypeRegistry::conforms(*type, QStringLiteral("public.image")))
            return images;
        if (TypeRegistry::conforms(*type, QStringLiteral("com.adobe.pdf")))
            return pdfs;
        if (TypeRegistry::conforms(*type, QStringLiteral("public.movie")))
            return videos;
    }
    if (extension == QLatin1String("xlsx"))
        return spreadsheets;
    if (documentExtensions().contains(extension))
        return documents;
    return std::nullopt;
}

ConversionFamily ConversionFamily::dominant(const QList<Path>& files)
{
    std::array<int, allCases.size()> counts{};
    for (const Path& file : files)
        if (const auto family = of(file))
            ++counts[static_cast<size_t>(Case(*family))];
    Case best = images;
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
