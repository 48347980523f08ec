#pragma once

namespace quorvane {

// The two permanent global keys: one opens or closes the rosette, the other the file search.
enum class ShortcutRole
{
    rosace,
    search,
};

} // namespace quorvane
