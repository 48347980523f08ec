#pragma once

#include <QHash>
#include <QString>

namespace quorvane::platform {

// The keyboard layout in use now: what each key types.
class KeyboardLayout
{
public:
    virtual ~KeyboardLayout() = default;

    // What each key types without modifiers in the layout in use now, by stored key position (see
    // `KeyCodes`): one character per key, keys that type none left out. Empty when the layout
    // cannot be read. Read afresh on every call, since the user may switch layouts at any time.
    virtual QHash<int, QString> typedCharacters() const = 0;
};

} // namespace quorvane::platform
