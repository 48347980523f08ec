#pragma once

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

struct xcb_connection_t;

namespace quorvane::platform {

// The keyboard of the whole session grabbed on the root window for this application, for a limit
// counted from the last news. The limit is kept by a thread of its own, which lets go of the
// keyboard on the same connection (xcb serves any thread) as soon as it passes: a main thread
// stuck in a blocking call or a deadlock never keeps the session's keyboard longer. The grab
// requests of the main thread and the watcher's release are sent under one lock, so a release
// only ever ends the grab it was meant for. Taken, renewed and released on the main thread.
class X11KeyboardGrab final : public QObject
{
    Q_OBJECT
public:
    // On `connection`, whose screen's root window is `root`.
    X11KeyboardGrab(xcb_connection_t* connection, quint32 root, std::chrono::milliseconds limit,
                    QObject* parent = nullptr);
    // Lets go of the keyboard if it is still held.
    ~X11KeyboardGrab() override;

    // Grabs the keyboard as of the X server's `time` (0: now), for the limit from now. False when
    // the server refused it: another program holds the keyboard, or `time` is out of date.
    bool take(quint32 time);
    // News: still held, for the limit from now. False when it is not held, as the limit passed.
    bool renew();
    // Lets go of the keyboard now; nothing when it is not held.
    void release();
    bool isHeld() const;

signals:
    // The limit passed and the keyboard was let go. Emitted on the watching thread: connect it
    // queued to act on the main thread, where the grab may have been taken again meanwhile.
    void lapsed();

private:
    void watch(std::stop_token stop);
    void ungrab();

    xcb_connection_t* m_connection;
    quint32 m_root;
    std::chrono::milliseconds m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::optional<std::chrono::steady_clock::time_point> m_deadline; // while held
    std::jthread m_watcher;                                          // from the first grab on
};

} // namespace quorvane::platform
