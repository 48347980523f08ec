#include "platform/widgets/AlertAnnouncer.h"

#include <QAccessible>
#include <QLabel>

namespace quorvane::platform {

AlertAnnouncer::AlertAnnouncer()
    : m_label(new QLabel)
{
    // A tool window that never takes focus, kept outside every screen: it exists only so that
    // the accessibility bridge has an object to speak from.
    m_label->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    m_label->setAttribute(Qt::WA_ShowWithoutActivating);
    m_label->setGeometry(-10000, -10000, 1, 1);
}

AlertAnnouncer::~AlertAnnouncer()
{
    delete m_label;
}

void AlertAnnouncer::announce(const QString& text, Priority priority)
{
    if (!m_label || text.isEmpty())
        return;
    m_label->setAccessibleName(text);
    m_label->setText(text);
    if (!QAccessible::isActive())
        return;
    if (!m_label->isVisible())
        m_label->show();
    QAccessibleEvent nameChanged(m_label.data(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    // An alert interrupts; a normal announcement is a plain name change that readers queue.
    if (priority == Priority::high) {
        QAccessibleEvent alert(m_label.data(), QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

QString AlertAnnouncer::lastText() const
{
    return m_label ? m_label->accessibleName() : QString();
}

} // namespace quorvane::platform
