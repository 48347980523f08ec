#pragma once

#include <QObject>

namespace quorvane::platform {

// Whether the desktop blends windows with what lies beneath them, so that a window's transparent
// pixels show the desktop. Without it (an X server with no compositing manager) they draw black,
// and a window that wants a shape other than a rectangle must cut itself to it. This base stands
// where windows are always blended (Wayland, the offscreen platform): always available, never
// signals.
class WindowTranslucency : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isAvailable() const { return true; }

signals:
    // `isAvailable` may answer otherwise now. Implementations that cannot follow the desktop never
    // emit it: their answer is read afresh on each call.
    void changed();
};

} // namespace quorvane::platform
