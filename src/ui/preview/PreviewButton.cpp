/*
 * Gives the preview's buttons their click behaviour and their accessible face. A click runs
 * whatever `action` holds at that moment, and PreviewButtonAccessible reads the value and the
 * toggle state from the button on each query. The factory has to be installed before a client
 * first asks for a button's interface, because Qt caches the interface it gets.
 */
#include "ui/preview/PreviewButton.h"

#include <QAccessibleWidget>

namespace quorvane {

namespace {

class PreviewButtonAccessible final : public QAccessibleWidget
{
public:
    // The role is fixed here, so changing isToggle afterwards alters the reported state but not
    // the role.
    explicit PreviewButtonAccessible(PreviewButton* button)
        : QAccessibleWidget(button, button->isToggle ? QAccessible::CheckBox : QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return button()->accessibleValue;
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Matches the button's Qt::NoFocus policy.
        s.focusable = false;
        if (button()->isToggle) {
            s.checkable = true;
            s.checked = button()->toggleIsOn;
        }
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            button()->click();
    }

private:
    // The cast holds because the factory creates this class only for a PreviewButton.
    PreviewButton* button() const { return static_cast<PreviewButton*>(widget()); }
};

QAccessibleInterface* previewButtonFactory(const QString&, QObject* object)
{
    if (auto* button = qobject_cast<PreviewButton*>(object))
        return new PreviewButtonAccessible(button);
    // Null lets Qt try its other factories for the object.
    return nullptr;
}

} // namespace

PreviewButton::PreviewButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The action may rebuild the line that holds this button.
        const auto run = action;
        // Runs the local copy, so the closure and its captures outlive the button if the call
        // deletes it; nothing may touch `this` afterwards.
        run();
    });
}

void PreviewButton::installAccessibility()
{
    // The static initialiser runs once, so repeated calls do not stack factories.
    static const bool installed = [] {
        QAccessible::installFactory(previewButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quorvane
