#pragma once

#include <QtGlobal>
#include <optional>

namespace quorvane::platform {

// Between the key positions of the stored shortcut form (0 to 127: 49 the space bar, 15 R, 53
// Escape, …) and the keycodes of the X server and XKB, which are the kernel's input codes plus 8.
// A position means the same physical key on every layout: R is the key right of E on QWERTY and
// AZERTY alike.
namespace KeyCodes {

// The X keycode of a stored key position; none for a position no PC keyboard has.
std::optional<quint32> x11KeyCode(int keyCode);
// The stored key position of an X keycode; none for a key outside the stored numbering.
std::optional<int> keyCode(quint32 x11KeyCode);

} // namespace KeyCodes

} // namespace quorvane::platform
