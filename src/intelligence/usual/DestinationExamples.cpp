#include "intelligence/usual/DestinationExamples.h"

#include "core/FolderContents.h"
#include "platform/FileStatus.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quorvane {

QList<Path> DestinationExamples::examples(const Path& folder)
{
    const QList<Path> entries = folderContents(folder);
    const auto statuses = platform::FileStatusReader::current().statuses(entries);
    // The modification time as seconds and nanoseconds, with the entry's place in the listing.
    std::vector<std::pair<std::pair<std::int64_t, std::uint32_t>, qsizetype>> dated;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto& status = statuses[static_cast<size_t>(i)];
        if (!status || !status->isRegularFile())
            continue;
        dated.push_back({{status->modificationSeconds, status->modificationNanoseconds}, i});
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<Path> result;
    for (size_t i = 0; i < dated.size() && i < size_t(limit); ++i)
        result.append(entries.at(dated[i].second));
    return result;
}

std::optional<TypeRule::Family> DestinationExamples::family(const QList<Path>& examples)
{
    if (examples.size() < 3)
        return std::nullopt;
    qsizetype photos = 0;
    qsizetype screenshots = 0;
    for (const Path& example : examples) {
        const auto family = TypeRule::family(example);
        if (family == TypeRule::Family::photos)
            ++photos;
        else if (family == TypeRule::Family::screenshots)
            ++screenshots;
    }
    if (photos * 2 > examples.size())
        return TypeRule::Family::photos;
    if (screenshots * 2 > examples.size())
        return TypeRule::Family::screenshots;
    return std::nullopt;
}

} // namespace quorvane
