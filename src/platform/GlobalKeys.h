#pragma once

#include "platform/Shortcut.h"

#include <QObject>

namespace quorvane::platform {

// Keys that reach the application whichever window has the keyboard. The caller numbers each
// key; a pressed key comes back as `activated` with its number. Main thread only.
class GlobalKeys : public QObject
{
    Q_OBJECT
public:
    // What the backend can do, so that the settings can say so instead of offering a control that
    // does nothing.
    struct Capabilities
    {
        bool grabsKeys = false;      // global keys exist at all
        bool anyCombination = false; // any combination is taken as asked (else the desktop decides)
        bool reportsTaken = false;   // a combination another program holds is refused at once
        bool needsApproval = false;  // the desktop asks the user before a key works
        bool temporaryKeys = false;  // keys can come and go for a few seconds without asking anyone

        friend bool operator==(const Capabilities&, const Capabilities&) = default;
    };

    enum class Outcome
    {
        grabbed,    // the key is ours until released (or, where the desktop asks, requested)
        taken,      // another program holds the combination
        unsupported // this backend cannot take it: no global keys here, or not this kind of key
    };

    using QObject::QObject;

    virtual Capabilities capabilities() const = 0;
    // Takes the combination under `id`, which the caller never reuses. `description` says what the
    // key does, for desktops that show it.
    virtual Outcome grab(quint32 id, int keyCode, Shortcut::Modifiers modifiers,
                         const QString& description) = 0;
    // Gives back the key of `id`; an unknown id does nothing.
    virtual void release(quint32 id) = 0;

signals:
    void activated(quint32 id);
};

} // namespace quorvane::platform
