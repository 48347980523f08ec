#include "ui/foundation/AccessibilityHidden.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace quorvane {

namespace {

constexpr char kProperty[] = "quorvaneAccessibilityHidden";

class HiddenInterface final : public QAccessibleWidget
{
public:
    explicit HiddenInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::NoRole)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* hiddenFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property(kProperty).toBool())
        return new HiddenInterface(widget);
    return nullptr;
}

} // namespace

void hideFromAccessibility(QWidget* widget)
{
    static const bool installed = (QAccessible::installFactory(hiddenFactory), true);
    Q_UNUSED(installed);
    widget->setProperty(kProperty, true);
}

bool isHiddenFromAccessibility(const QWidget* widget)
{
    return widget->property(kProperty).toBool();
}

} // namespace quorvane
