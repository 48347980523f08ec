#pragma once

#include "platform/ActiveWindowWatcher.h"
#include "platform/x11/X11Connection.h"

#include <QAbstractNativeEventFilter>

namespace quorvane::platform {

// Follows the window manager's `_NET_ACTIVE_WINDOW` on the root window: when it names a window
// that is not one of this application's, another application has become active (or the one that
// was, again).
class X11ActiveWindowWatcher final : public ActiveWindowWatcher, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // On Qt's connection; without one it never signals.
    explicit X11ActiveWindowWatcher(QObject* parent = nullptr);
    ~X11ActiveWindowWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The window the window manager named active when the watcher last read it, the one its latest
    // signals are about; 0 when none or unknown. Whoever judges a change judges this window, not one
    // read afresh: the window manager may have moved on since, and a window that had the keyboard
    // only between two readings is one the watcher never hears of, nor of a return to it after.
    quint32 activeWindow() const { return m_active; }

private:
    quint32 queryActiveWindow() const;
    void readActiveWindow();

    X11Connection m_x11;
    quint32 m_activeAtom = 0;
    quint32 m_active = 0;
    quint32 m_lastOther = 0; // the other program's window that was active last
};

} // namespace quorvane::platform
