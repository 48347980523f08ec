#include "ui/foundation/AccessibleElement.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

namespace quorvane {

namespace {

constexpr char kRoleProperty[] = "quorvaneAccessibleElementRole";
constexpr char kValueProperty[] = "quorvaneAccessibleElementValue";

class OneElement final : public QAccessibleWidget
{
public:
    OneElement(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return widget()->property(kValueProperty).toString();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QStringList actionNames() const override
    {
        return role() == QAccessible::Button ? QStringList{pressAction()} : QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || role() != QAccessible::Button)
            return QAccessibleWidget::doAction(name);
        if (auto* button = qobject_cast<QAbstractButton*>(widget()))
            button->click();
        else if (widget()->metaObject()->indexOfMethod("accessiblePress()") >= 0)
            QMetaObject::invokeMethod(widget(), "accessiblePress");
    }
};

QAccessibleInterface* oneElementFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new OneElement(widget, QAccessible::Role(role.toInt()));
}

} // namespace

void presentAsOneElement(QWidget* widget, QAccessible::Role role)
{
    static const bool installed = (QAccessible::installFactory(oneElementFactory), true);
    Q_UNUSED(installed);
    widget->setProperty(kRoleProperty, int(role));
}

void setAccessibleValue(QWidget* widget, const QString& value)
{
    widget->setProperty(kValueProperty, value);
}

} // namespace quorvane
