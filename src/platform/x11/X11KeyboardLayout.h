#pragma once

#include "platform/KeyboardLayout.h"
#include "platform/x11/X11Connection.h"

namespace quorvane::platform {

// The layout of the X server's core keyboard, read through xkbcommon in the group in use now.
class X11KeyboardLayout final : public KeyboardLayout
{
public:
    // On Qt's connection; without one, no layout is known.
    X11KeyboardLayout();

    QHash<int, QString> typedCharacters() const override;

private:
    X11Connection m_x11;
};

} // namespace quorvane::platform
