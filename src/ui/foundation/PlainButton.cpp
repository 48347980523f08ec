#include "ui/foundation/PlainButton.h"

#include "ui/foundation/FocusRing.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace quorvane {

namespace {

class PlainButtonAccessible final : public QAccessibleWidget
{
public:
    explicit PlainButtonAccessible(PlainButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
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
        s.selected = button()->isSelected;
        s.selectable = button()->isSelected;
        return s;
    }
    QAccessible::Role role() const override
    {
        // A header that opens and closes its group is still pressed like a button.
        return QAccessible::Button;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            button()->click();
    }

private:
    PlainButton* button() const { return static_cast<PlainButton*>(widget()); }
};

QAccessibleInterface* plainButtonFactory(const QString&, QObject* object)
{
    if (auto* button = qobject_cast<PlainButton*>(object))
        return new PlainButtonAccessible(button);
    return nullptr;
}

} // namespace

PlainButton::PlainButton(QWidget* parent)
    : QAbstractButton(parent)
{
    static const bool installed = (QAccessible::installFactory(plainButtonFactory), true);
    Q_UNUSED(installed);
    setCursor(Qt::ArrowCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        const auto run = action;
        run();
    });
}

QSize PlainButton::sizeHint() const
{
    return size ? size() : QAbstractButton::sizeHint();
}

void PlainButton::paintEvent(QPaintEvent*)
{
    if (!paint)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, rect());
    FocusRing::paint(painter, this, QRectF(rect()), focusRadius);
}

} // namespace quorvane
