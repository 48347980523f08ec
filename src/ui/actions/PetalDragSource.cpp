#include "ui/actions/PetalDragSource.h"

#include "ui/actions/PetalDragState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace quorvane {

PetalDragSource::PetalDragSource(QWidget* source, const PetalItem& item, PetalDragState& state)
    : QObject(source)
    , m_source(source)
    , m_item(item)
    , m_state(state)
{
    source->installEventFilter(this);
}

bool PetalDragSource::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton)
            m_pressedAt = press->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_pressedAt.reset();
    } else if (event->type() == QEvent::MouseMove && m_pressedAt) {
        auto* move = static_cast<QMouseEvent*>(event);
        if ((move->buttons() & Qt::LeftButton) &&
            (move->position().toPoint() - *m_pressedAt).manhattanLength() >=
                QApplication::startDragDistance()) {
            m_pressedAt.reset();
            start();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PetalDragSource::start()
{
    m_state.setDragged(m_item);
    auto* data = new QMimeData;
    data->setText(m_item.id());
    // The drag belongs to the window: the source may go while it runs (a card whose item the drop
    // has put on the rosette).
    auto* drag = new QDrag(m_source->window());
    drag->setMimeData(data);
    drag->setPixmap(m_source->grab());
    drag->setHotSpot(m_source->mapFromGlobal(QCursor::pos()));
    const QPointer<QWidget> source = m_source;
    drag->exec(Qt::MoveAction);
    drag->deleteLater();
    // A button pressed to start the drag does not count as clicked once it ends.
    if (auto* button = qobject_cast<QAbstractButton*>(source.data()))
        button->setDown(false);
}

} // namespace quorvane
