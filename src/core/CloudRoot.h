#pragma once

#include "core/Path.h"

#include <optional>

namespace quorvane {

// The folder that bounds one cloud storage, with the display name of the service that syncs it when
// it can be named. Moving a cloud-only file out of its root makes the service download it first.
struct CloudRoot
{
    Path root;
    std::optional<QString> service;

    friend bool operator==(const CloudRoot&, const CloudRoot&) = default;
};

// The cloud root of a canonical path for the given home folder:
// - under "<home>/Library/Mobile Documents/": that folder;
// - under "<home>/Library/CloudStorage/<provider folder>/": that provider folder, named after the
//   provider when its folder name begins with a known provider's prefix;
// - under "<home>/<folder>/": that folder of the home folder;
// - elsewhere: the path's first two components ("/media/usb" for "/media/usb/a/b").
// Only the file-provider folders name a service here: the Mac syncs "Library/Mobile Documents" and
// the home folder's own folders with iCloud, which no Linux desktop does.
CloudRoot cloudRoot(const Path& canonicalPath, const Path& home);

// The current user's home folder, resolved (its plain path when it cannot be resolved).
Path homePath();

// Whether the file's contents live only with a cloud service. A missing file is not dataless; on
// Linux no file is (the file status reader always answers false outside tests).
bool isDataless(const Path& file);

} // namespace quorvane
