#pragma once

#include "platform/FileStatus.h"

namespace quorvane {

// What kind of item a path names, as lstat tells it: a symbolic link is one itself, whatever it
// leads to.
enum class ItemType
{
    file,
    folder,
    symbolicLink,
    other, // a named pipe, a socket, a device
};

inline ItemType itemTypeOf(const platform::FileStatus& status)
{
    if (status.isRegularFile())
        return ItemType::file;
    if (status.isDirectory())
        return ItemType::folder;
    if (status.isSymbolicLink())
        return ItemType::symbolicLink;
    return ItemType::other;
}

} // namespace quorvane
