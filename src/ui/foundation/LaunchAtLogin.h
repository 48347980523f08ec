#pragma once

namespace quorvane {

// The launch-at-login setting: off, on, or waiting for the desktop's approval.
enum class LaunchAtLogin
{
    off,
    on,
    needsApproval
};

} // namespace quorvane
