#pragma once

#include <QObject>

namespace quorvane::platform {

// Tells when another application becomes the active one. This base watches nothing and never
// signals: it stands where the desktop does not say which window is active.
class ActiveWindowWatcher : public QObject
{
    Q_OBJECT
public:
    explicit ActiveWindowWatcher(QObject* parent = nullptr);

    // Whether the latest news was that a window of another program is the active one; false before
    // any. It holds between two signals, so that news that came before another piece of news it
    // goes with (Qt telling that a window of ours is no longer active) can still be read then.
    bool isOtherApplicationActive() const { return m_otherApplicationActive; }

signals:
    // A window of another program has just become active. `returned`: it is the one of another
    // program that was active last, back after windows of this program or none had the keyboard
    // (as when a window of ours that had it closes): for that program, nothing changed.
    void otherApplicationActivated(bool returned);
    // The active window changed, whoever's it is (none, this program's, another's).
    void activeWindowChanged();

protected:
    // What the desktop said before the watcher began to follow it.
    void setOtherApplicationActive(bool active) { m_otherApplicationActive = active; }

private:
    bool m_otherApplicationActive = false;
};

} // namespace quorvane::platform
