#pragma once

#include <QObject>

namespace quorvane::platform {

// Tells when another application becomes the active one. This base watches nothing and never
// signals: it stands where the desktop does not say which window is active.
class ActiveWindowWatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A window of another program has just become active. `returned`: it is the one of another
    // program that was active last, back after windows of this program or none had the keyboard
    // (as when a window of ours that had it closes): for that program, nothing changed.
    void otherApplicationActivated(bool returned);
    // The active window changed, whoever's it is (none, this program's, another's).
    void activeWindowChanged();
};

} // namespace quorvane::platform
