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
    // A window of another program has just become active.
    void otherApplicationActivated();
    // The active window changed, whoever's it is (none, this program's, another's).
    void activeWindowChanged();
};

} // namespace quorvane::platform
