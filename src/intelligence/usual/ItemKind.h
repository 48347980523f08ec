#pragma once

#include "core/Path.h"

namespace quorvane {

// What the file system holds at a path, read from the item itself (a symbolic link is not followed).
enum class ItemKind
{
    regular,
    directory,
    other, // any other type, a symbolic link included
    missing,
};

ItemKind itemKind(const Path& path);

} // namespace quorvane
