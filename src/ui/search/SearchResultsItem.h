#pragma once

#include "core/Path.h"

#include <QHashFunctions>
#include <QMetaType>

namespace quorvane {

// One line of the search results list: a folder header or a file line, named by its path.
struct SearchResultsItem
{
    enum class Kind
    {
        folder,
        file
    };

    Kind kind = Kind::file;
    Path url;

    static SearchResultsItem folder(const Path& url) { return {Kind::folder, url}; }
    static SearchResultsItem file(const Path& url) { return {Kind::file, url}; }

    bool isFolder() const { return kind == Kind::folder; }
    bool isFile() const { return kind == Kind::file; }

    friend bool operator==(const SearchResultsItem&, const SearchResultsItem&) = default;
};

inline size_t qHash(const SearchResultsItem& item, size_t seed = 0)
{
    return qHashMulti(seed, int(item.kind), item.url);
}

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::SearchResultsItem)
