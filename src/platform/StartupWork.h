#pragma once

#include <QObject>
#include <functional>

namespace quorvane::platform {

// Start-up work that need not precede the tray icon, run after it: once the tray host had time to
// ask the icon what to show, then one piece an event-loop turn, so that a request arriving in
// between (the host's questions, a command from another start) waits for one piece at most, not for
// all of them. Main thread only.
class StartupWork
{
public:
    // How long after the first piece is added the first one runs.
    static constexpr int pauseMs = 200;

    // Runs `work` later, after the pieces added before it, unless `context` is gone by then.
    static void add(QObject* context, std::function<void()> work);
    // Whether pieces are still waiting.
    static bool pending();
};

} // namespace quorvane::platform
