#pragma once

#include "core/Path.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace quorvane {

// Linux file systems store names byte for byte, so a composed "Résumé" can sit beside a decomposed
// one and look the same. A name canonically equivalent to an entry of its folder counts as taken:
// this answers which names are, listing each folder once (per instance, so per call of whoever
// keeps it) and only for names that are not plain ASCII, since no other name can be equivalent to
// a plain ASCII one without being it.
class EquivalentNames
{
public:
    // Whether the folder of a canonical path holds an entry whose name is canonically equivalent to
    // the path's last component. An entry at besides does not count: a file may take another form
    // of its own name.
    bool exists(const Path& canonical, const std::optional<Path>& besides = std::nullopt);

private:
    // The folder's entries that are not plain ASCII (hidden ones included), by composed form; none
    // when it cannot be listed.
    static QHash<QString, QStringList> entriesByComposedName(const Path& folder);

    QHash<Path, QHash<QString, QStringList>> m_folders;
};

} // namespace quorvane
