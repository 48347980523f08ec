#pragma once

#include "core/Path.h"

#include <QList>
#include <QString>

namespace quorvane {

// A folder of the search results list: the parent folder of its files (as cutting a file's last
// component gives it), its title and its files in the order the search found them. Identified by
// its path.
struct SearchResultsFolder
{
    Path url;
    QString title;
    QList<Path> files;

    friend bool operator==(const SearchResultsFolder&, const SearchResultsFolder&) = default;
};

} // namespace quorvane
