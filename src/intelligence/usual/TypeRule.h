#pragma once

#include "core/Path.h"

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <optional>

namespace quorvane {

// The two families of files that go straight to a usual folder already holding them, without asking
// the decision engine.
struct TypeRule
{
    // Declared in this order; the order is part of hashing.
    enum class Family
    {
        photos,      // a picture whose type is JPEG, HEIC, HEIF or a raw image
        screenshots, // a screen capture, as the file categories recognise it
    };

    // screenshots when FileCategory::of gives screenshots (so also for a capture saved as JPEG);
    // otherwise photos when the data type of the name's extension conforms to JPEG, HEIC, HEIF or a
    // raw image; otherwise none (also for a name without extension). Reads the name only.
    static std::optional<Family> family(const Path& file);

    // The index of the first set, one per destination in order, that holds the file's family; none
    // when the file has no family or no set holds it.
    static std::optional<int> destination(const Path& file, const QList<QSet<Family>>& among);
};

inline size_t qHash(TypeRule::Family family, size_t seed = 0)
{
    return ::qHash(static_cast<int>(family), seed);
}

} // namespace quorvane
