#pragma once

namespace quorvane {

// The permission to read the file manager's selection: not asked yet, being asked, granted, refused,
// or the file manager is not running (`finderUnavailable`).
enum class AutomationAccess
{
    notAsked,
    asking,
    granted,
    denied,
    finderUnavailable
};

} // namespace quorvane
