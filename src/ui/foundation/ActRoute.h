#pragma once

#include "core/Path.h"

#include <QList>

namespace quorvane {

// Whether a choice in the command bar acts on its files at once, opening the rosette on them, or
// goes through the search results window first.
struct ActRoute
{
    ActRoute() = delete;

    // The most files a choice acts on at once.
    static constexpr int maxFiles = 20;
    // The most distinct parent folders a choice acts on at once.
    static constexpr int maxFolders = 3;

    // True for at most maxFiles files in at most maxFolders parent folders; never for files found
    // by their content only (`inText`), which the user must see before anything happens to them.
    static bool actsDirectlyOnFiles(const QList<Path>& files, bool inText);
};

} // namespace quorvane
