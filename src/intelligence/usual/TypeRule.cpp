#include "intelligence/usual/TypeRule.h"

#include "core/FileCategory.h"
#include "core/Paths.h"
#include "platform/TypeRegistry.h"

namespace quorvane {

std::optional<TypeRule::Family> TypeRule::family(const Path& file)
{
    if (FileCategory::of(file) == FileCategory::screenshots)
        return Family::screenshots;
    const auto type = platform::TypeRegistry::dataTypeForExtension(pathExtension(lastComponent(file)));
    if (!type)
        return std::nullopt;
    for (const char* identifier : {"public.jpeg", "public.heic", "public.heif", "public.camera-raw-image"})
        if (platform::TypeRegistry::conforms(*type, QLatin1String(identifier)))
            return Family::photos;
    return std::nullopt;
}

std::optional<int> TypeRule::destination(const Path& file, const QList<QSet<Family>>& among)
{
    const auto found = family(file);
    if (!found)
        return std::nullopt;
    for (qsizetype i = 0; i < among.size(); ++i)
        if (among.at(i).contains(*found))
            return static_cast<int>(i);
    return std::nullopt;
}

} // namespace quorvane
