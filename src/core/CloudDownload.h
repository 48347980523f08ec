#pragma once

#include "core/FileOperation.h"

#include <QString>
#include <optional>

namespace quorvane {

// What running one operation would download from a cloud service before the disk is touched.
struct CloudDownload
{
    qint64 bytes = 0;               // the size of the source file as its status gives it
    std::optional<QString> service; // the service's display name, none when it cannot be named

    // A move of a cloud-only file out of its cloud root; none for every other operation. Linux
    // has no cloud-only files, so this answers none unless a test fakes the file status.
    static std::optional<CloudDownload> of(const FileOperation& operation);

    friend bool operator==(const CloudDownload&, const CloudDownload&) = default;
};

} // namespace quorvane
