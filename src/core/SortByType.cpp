#include "core/SortByType.h"

#include "core/Paths.h"
#include "core/ProposalBuilder.h"
#include "core/TextRules.h"
#include "platform/UserFolder.h"

#include <QDir>
#include <array>
#include <optional>

namespace quorvane {

QHash<FileCategory, Path> SortByType::defaultSystemFolders()
{
    QHash<FileCategory, Path> folders;
    const std::pair<FileCategory, QStandardPaths::StandardLocation> places[] = {
        {FileCategory::images, QStandardPaths::PicturesLocation},
        {FileCategory::videos, QStandardPaths::MoviesLocation},
        {FileCategory::audio, QStandardPaths::MusicLocation},
        {FileCategory::documents, QStandardPaths::DocumentsLocation},
    };
    for (const auto& [category, where] : places) {
        if (const auto folder = platform::userFolder(where))
            folders.insert(category, *folder);
    }
    return folders;
}

bool SortByType::isInPlace(const Path& folder, FileCategory category) const
{
    if (text::canonicallyEqual(lastComponent(folder), category.localizedName()))
        return true;
    const auto it = systemFolders.constFind(category);
    if (it == systemFolders.constEnd())
        return false;
    return text::canonicallyEqual(QDir::cleanPath(folder), QDir::cleanPath(*it));
}

Proposal SortByType::propose(const QList<Path>& files) const
{
    ProposalBuilder builder(files);
    // Files mostly come folder by folder: what a category's files do in the current folder (stay,
    // or go to which folder) is worked out once.
    Path currentFolder;
    std::array<std::optional<Path>, FileCategory::other + 1> categoryFolders; // none while unknown
    std::array<bool, FileCategory::other + 1> inPlace{};
    for (const Path& file : files) {
        if (!builder.admit(file))
            continue;
        const Path folder = parentPath(file);
        if (folder != currentFolder) {
            currentFolder = folder;
            categoryFolders.fill(std::nullopt);
        }
        const FileCategory category = FileCategory::of(file);
        std::optional<Path>& categoryFolder = categoryFolders.at(category.value);
        if (!categoryFolder) {
            inPlace.at(category.value) = isInPlace(folder, category);
            categoryFolder = appendingComponent(folder, category.localizedName());
        }
        if (inPlace.at(category.value)) {
            builder.skip(file, SkippedFile::Reason::Kind::alreadyInPlace);
            continue;
        }
        builder.add(FileOperation::move(file, appendingComponent(*categoryFolder, lastComponent(file))));
    }
    return builder.finish();
}

} // namespace quorvane
