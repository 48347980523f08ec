#include "ui/foundation/AppearanceRepaint.h"

#include "platform/desktop/Appearance.h"

#include <QApplication>
#include <QWidget>

namespace quorvane {

AppearanceRepaint::AppearanceRepaint(platform::Appearance& appearance, QObject* parent)
    : QObject(parent)
{
    connect(&appearance, &platform::Appearance::changed, this, &AppearanceRepaint::repaintAll);
}

void AppearanceRepaint::repaintAll()
{
    // Each widget on its own, not only each window: a widget drawn through a graphics effect shows
    // the effect's copy of it until the widget itself is marked for repainting.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets)
        if (widget->isVisible())
            widget->update();
}

} // namespace quorvane
