#pragma once

#include "platform/KeyCodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace quorvane::test {

// A key press as the X server delivers it: its X keycode for the stored position, the key Qt reads
// from the layout in use, the modifiers held and the text typed. What Qt does with a real press is
// done in the same order: the shortcut override first, then the press, both to the focus widget.
inline void pressX11Key(QWidget* target, int position, int key, Qt::KeyboardModifiers modifiers,
                        const QString& text = {})
{
    const quint32 native = platform::KeyCodes::x11KeyCode(position).value_or(0);
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, native, 0, 0, text);
    override.ignore();
    QApplication::sendEvent(target, &override);
    QKeyEvent down(QEvent::KeyPress, key, modifiers, native, 0, 0, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, native, 0, 0, text);
    QApplication::sendEvent(target, &up);
}

} // namespace quorvane::test
