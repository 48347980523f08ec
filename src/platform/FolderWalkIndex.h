#pragma once

#include "platform/FileIndex.h"

#include <QStringView>
#include <functional>

namespace quorvane::platform {

// The files as the folders hold them right now, read by walking the scope folders: no index, so
// no text search. Symbolic links are listed, never followed; folders that cannot be read are passed
// over. Folders no person searches are never entered: those whose name starts with a dot (version
// control, settings, caches), those the caller's rule names, virtual environments (a "pyvenv.cfg"
// or "conda-meta" inside) and caches that say so (a "CACHEDIR.TAG" inside). A few threads read
// the folders side by side; the files come folder by folder, in the order of the folders' paths.
class FolderWalkIndex final : public FileIndex
{
public:
    // The most threads one walk reads folders with, the caller's included.
    static constexpr unsigned maximumThreads = 4;

    // Says whether a folder of that name is passed over; none: only the rules above.
    using FolderRule = std::function<bool(QStringView name)>;

    explicit FolderWalkIndex(FolderRule skipsFolder = {});

    bool searchesText() const override { return false; }
    QStringList files(const QStringList& scopes, std::stop_token stop) const override;
    // Names in plain ASCII are compared as they are read, so that only the files kept become paths.
    QStringList filesNamed(const QStringList& words, const std::function<QString(const QString&)>& fold,
                           const QStringList& scopes, std::stop_token stop) const override;
    QSet<QString> filesWithText(const QString&, const QStringList&, std::stop_token) const override
    {
        return {};
    }

private:
    // Which files a walk keeps, by their name; none: every file.
    using NameTest = std::function<bool(const char* name)>;
    QStringList walkScopes(const QStringList& scopes, const NameTest& keeps,
                           const std::stop_token& stop) const;

    FolderRule m_skipsFolder;
};

} // namespace quorvane::platform
