#pragma once

#include <QObject>

namespace quorvane {

namespace platform {
class Appearance;
}

// Repaints every widget of the application when the appearance changes. Views draw with the colours
// of the appearance in use each time they paint, and palettes set from tokens follow by themselves
// (TokenPalette); repainting everything shows the new colours in every open window at once, whether
// or not a view listens for the change itself. Main thread.
class AppearanceRepaint final : public QObject
{
    Q_OBJECT
public:
    explicit AppearanceRepaint(platform::Appearance& appearance, QObject* parent = nullptr);

private:
    // Schedules a repaint of every widget shown.
    static void repaintAll();
};

} // namespace quorvane
