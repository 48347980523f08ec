#pragma once

#include <QRect>

class QWindow;

namespace quorvane::test {

// Tells Qt, as the window system does, that `window` (a top-level window on screen) now stands at
// `geometry`, its content without the frame: what a desktop reports when the person drags or sizes
// the window, when the window manager places it, or when it carries out a place the application
// asked. Delivered before it returns.
void reportWindowGeometry(QWindow* window, const QRect& geometry);

} // namespace quorvane::test
