#pragma once

#include "intelligence/assistant/AssistantClient.h"

#include <QString>
#include <chrono>

namespace quorvane {

// Where the assistant service of this user listens, and how a client reaches it: the socket
// "assistant.sock" in the instance folder ($XDG_RUNTIME_DIR/quorvane, mode 0700, ours), and the lock
// "assistant.lock" that the running service holds so that a second one started at the same moment
// steps aside.
class AssistantEndpoint
{
public:
    static QString defaultFolder();
    static QString socketPath(const QString& folder);
    static QString lockPath(const QString& folder);

    // The service's program: $QUORVANE_ASSISTANT when set, else "quorvane-assistant" beside the
    // running program (in the build tree, a link beside the application), else where it is installed
    // beside it (libexec/quorvane/ of the same prefix). Only ever looked for there: when it is
    // missing, its path beside the running program, which cannot be started; none without an
    // application object or where the program's folder is unknown.
    static QString program();

    // Connects to the service in the folder (made when missing; refused when it is not ours and
    // closed to others). When no one answers, starts the program once, detached, and tries again
    // until `startLimit` has passed or the token is stopped. Invalid when no connection was made.
    static platform::FileDescriptor connect(const QString& folder, const QString& program,
                                            const std::stop_token& stop,
                                            std::chrono::milliseconds startLimit = startWait);
    // How long a client waits for a service it started to listen.
    static constexpr std::chrono::milliseconds startWait = std::chrono::seconds(10);
    // Whether a service listens in the folder (nothing is started).
    static bool listens(const QString& folder);

    // connect() bound to a folder and a program (by default this user's folder and program()).
    static AssistantClient::Connect connector(const QString& folder = defaultFolder(),
                                              const QString& program = AssistantEndpoint::program());
};

} // namespace quorvane
