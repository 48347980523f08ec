#pragma once

#include <QString>
#include <optional>

namespace quorvane {

// The symbol a history row shows for a run: the symbol of the first petal whose title is the run's
// title, in the petals' declaration order; "tray" without a title and for custom actions and
// conversions.
QString symbolName(const std::optional<QString>& runTitle);

} // namespace quorvane
