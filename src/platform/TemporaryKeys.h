#pragma once

#include <functional>

namespace quorvane::platform {

// The two global keys that live only as long as a toast: Ctrl plus the key that types "z" in the
// current layout, which undoes what was just done while its result toast shows, and Escape, which
// stops the running tidy while its progress shows. Unlike the user's shortcuts they are not
// exclusive. Main thread.
class TemporaryKeys
{
public:
    enum class Key
    {
        undo, // Ctrl+Z (the key typing "z" in the current layout; the Z position when none does)
        stop  // Escape, no modifier
    };

    virtual ~TemporaryKeys() = default;

    // Takes the key; `pressed` runs on the main thread at each press until it is released. False
    // when the key could not be taken (another program holds it): nothing is held then. Taking a
    // key already held replaces its handler.
    virtual bool grab(Key key, std::function<void()> pressed) = 0;
    // Lets the key go; nothing when it is not held.
    virtual void release(Key key) = 0;
};

} // namespace quorvane::platform
