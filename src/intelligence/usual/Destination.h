#pragma once

#include "core/Path.h"

#include <QHashFunctions>
#include <QString>
#include <cstdint>

namespace quorvane {

// One of the user's usual folders: the place they usually put some of their files, with what they
// wrote about it.
struct Destination
{
    std::int64_t id = 0; // the row's key in the destination store
    Path folder;
    QString description; // empty when nothing was written

    // The folder's last path component.
    QString name() const;

    friend bool operator==(const Destination&, const Destination&) = default;
};

size_t qHash(const Destination& destination, size_t seed = 0);

} // namespace quorvane
