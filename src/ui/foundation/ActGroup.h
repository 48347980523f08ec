#pragma once

namespace quorvane {

// Which of the found files an act row of the command bar concerns: all of them, those whose name
// holds the words, or those whose text does.
enum class ActGroup
{
    all,
    byName,
    inText
};

} // namespace quorvane
