#pragma once

namespace quorvane {

// The process-wide count of the application's open windows: the main window and the onboarding's.
// It decided the Dock icon on the Mac; Linux has no such switch, so only the count is kept. Never
// below 0. Main thread.
class OpenWindowCount
{
public:
    OpenWindowCount() = delete;

    static int value();
    // A window appeared: one more.
    static void windowOpened();
    // A window closed: one fewer, never below 0.
    static void windowClosed();
};

} // namespace quorvane
