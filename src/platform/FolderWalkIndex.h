#pragma once

#include "platform/FileIndex.h"

namespace quorvane::platform {

// The files as the folders hold them right now, read by walking the scope folders: no index, so
// no text search. Symbolic links are listed, never followed; folders whose name starts with a dot
// are not entered; folders that cannot be read are passed over.
class FolderWalkIndex final : public FileIndex
{
public:
    bool searchesText() const override { return false; }
    QStringList files(const QStringList& scopes, std::stop_token stop) const override;
    QSet<QString> filesWithText(const QString&, const QStringList&, std::stop_token) const override
    {
        return {};
    }
};

} // namespace quorvane::platform
