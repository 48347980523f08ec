#pragma once

namespace quorvane {

// How the choice of a folder for the first tidy ended.
enum class FolderChoice
{
    opened,    // a folder was chosen and the rosette opened on it
    cancelled, // the folder picker was dismissed
    busy,      // a folder was chosen but the rosette could not open
};

} // namespace quorvane
