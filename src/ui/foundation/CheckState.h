#pragma once

namespace quorvane {

// The check state of a row, or of a group of rows (mixed: some rows checked, some not), as the
// check-box glyph shows it.
enum class CheckState
{
    checked,
    unchecked,
    mixed
};

} // namespace quorvane
