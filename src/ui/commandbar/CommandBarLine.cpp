#include "ui/commandbar/CommandBarLine.h"

#include "ui/foundation/Tokens.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace quorvane {

namespace {

class CommandBarLineAccessible final : public QAccessibleWidget
{
public:
    explicit CommandBarLineAccessible(CommandBarLine* line)
        : QAccessibleWidget(line, QAccessible::Button)
    {
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = false;
        s.selectable = true;
        s.selected = line()->isChosen();
        return s;
    }
    QStringList actionNames() const override
    {
        return line()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && line()->isEnabled()) {
            const auto run = line()->press; // may rebuild the list
            run();
        }
    }

private:
    CommandBarLine* line() const { return static_cast<CommandBarLine*>(widget()); }
};

QAccessibleInterface* lineFactory(const QString&, QObject* object)
{
    if (auto* line = qobject_cast<CommandBarLine*>(object))
        return new CommandBarLineAccessible(line);
    return nullptr;
}

} // namespace

CommandBarLine::CommandBarLine(QWidget* parent)
    : QWidget(parent)
{
    installAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void CommandBarLine::installAccessibility()
{
    static const bool installed = (QAccessible::installFactory(lineFactory), true);
    Q_UNUSED(installed);
}

void CommandBarLine::setChosen(bool chosen)
{
    if (m_chosen == chosen)
        return;
    m_chosen = chosen;
    update();
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void CommandBarLine::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    const auto run = hover;
    run();
}

void CommandBarLine::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void CommandBarLine::mouseReleaseEvent(QMouseEvent* event)
{
    const bool clicked =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (clicked) {
        const auto run = click; // may rebuild the list
        run();
    }
}

void CommandBarLine::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_pressed = false;
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const auto run = doubleClick;
    run();
}

void CommandBarLine::paintBackground(QPainter& painter) const
{
    if (!m_chosen)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Tokens::accentTint.color());
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.restore();
}

} // namespace quorvane
