#pragma once

#include <QtGlobal>
#include <optional>

class QKeyEvent;

namespace quorvane {

// Keys found by where they sit on the keyboard rather than by what the layout types there, so that
// the interface's shortcuts (Ctrl+Y, the rosette's digits) work under AZERTY, Cyrillic or Greek
// layouts as they do under QWERTY. Positions are named after the keys of a US keyboard.
namespace KeyPosition {

// Whether key events carry the XKB keycode of their key (the Linux input code plus 8) as their
// native scan code: under X11 and Wayland.
bool eventsCarryKeycodes();

// The letter (Qt::Key_A … Qt::Key_Z) or digit (Qt::Key_0 … Qt::Key_9) of a US keyboard at XKB keycode
// `keycode`; none for any other key.
std::optional<int> usKeyAt(quint32 keycode);

// The US letter or digit at the position of the event's key, when the platform tells positions.
std::optional<int> usKeyOf(const QKeyEvent& event);

// Whether a key code is one of the Latin letters A to Z.
bool isLatinLetter(int key);

} // namespace KeyPosition

} // namespace quorvane
