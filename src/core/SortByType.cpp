#include "core/SortByType.h"

#include "core/Paths.h"
#include "core/ProposalBuilder.h"
#include "core/TextRules.h"

#include <QDir>
#include <QStandardPaths>

namespace quorvane {

QHash<FileCategory, Path> SortByType::defaultSystemFolders()
{
    const auto location = [](QStandardPaths::StandardLocation where) {
        return QStandardPaths::writableLocation(where);
    };
    QHash<FileCategory, Path> folders;
    const std::pair<FileCategory, QStandardPaths::StandardLocation> places[] = {
        {FileCategory::images, QStandardPaths::PicturesLocation},
        {FileCategory::videos, QStandardPaths::MoviesLocation},
        {FileCategory::audio, QStandardPaths::MusicLocation},
        {FileCategory::documents, QStandardPaths::DocumentsLocation},
    };
    for (const auto& [category, where] : places) {
        const Path folder = location(where);
        if (!folder.isEmpty())
            folders.insert(category, folder);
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
    ProposalBuilder builder;
    for (const Path& file : files) {
        if (!builder.admit(file))
            continue;
        const Path folder = parentPath(file);
        const FileCategory category = FileCategory::of(file);
        if (isInPlace(folder, category)) {
            builder.skip(file, SkippedFile::Reason::Kind::alreadyInPlace);
            continue;
        }
        const Path destination =
            appendingComponent(appendingComponent(folder, category.localizedName()), lastComponent(file));
        builder.add(FileOperation::move(file, destination));
    }
    return builder.finish();
}

} // namespace quorvane
