/*
 * Filters the drag events of the target widget and turns them into changes of the shared drag
 * state. Entering and moving set the target petal, leaving clears it, and a drop queues the commit
 * and then clears the state. The four drag events end here, so the widget's own handlers do not
 * get them; other events pass through.
 */
#include "ui/actions/PetalDrop.h"

#include "ui/actions/PetalDragState.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QThread>
#include <QWidget>

namespace quorvane {

// The state is held by reference and must outlive this object. The layout is a copy, which
// setLayout has to keep up to date.
PetalDrop::PetalDrop(QWidget* target, PetalDragState& state, const PetalLayout& layout, Locate locate,
                     Commit commit)
    : QObject(target)
    , m_state(state)
    , m_layout(layout)
    , m_locate(std::move(locate))
    , m_commit(std::move(commit))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool PetalDrop::validateDrop(const QMimeData* data) const
{
    return m_state.dragged().has_value() && data && data->hasText();
}

Qt::DropAction PetalDrop::dropUpdated(const QPointF& at)
{
    const std::optional<PetalItem> dragged = m_state.dragged();
    if (!dragged) {
        m_state.setTarget(std::nullopt);
        return Qt::IgnoreAction;
    }
    const std::optional<int> index = m_locate(at);
    // An item that is not on the rosette gives -1, which excludes no petal. For an item at index
    // 2, the pointer over petal 2 clears the target, and over petal 3 sets it to 3.
    const qsizetype own = m_layout.items.indexOf(*dragged);
    m_state.setTarget(index && *index != own ? index : std::nullopt);
    return Qt::MoveAction;
}

void PetalDrop::dropExited()
{
    m_state.setTarget(std::nullopt);
}

bool PetalDrop::performDrop(const QPointF& at, const QMimeData* data)
{
    const std::optional<int> index = m_locate(at);
    const bool accepted = index && data && data->hasText();
    if (accepted) {
        // The payload is read now; the commit waits for the next turn of the main thread's loop.
        const QString id = data->text();
        const QList<PetalItem> available = m_layout.available();
        const auto found = std::find_if(available.cbegin(), available.cend(),
                                        [&](const PetalItem& item) { return item.id() == id; });
        // The item and the petal are copied into the queued call. With this object as its context,
        // Qt drops the call if the object is destroyed first.
        if (found != available.cend())
            QMetaObject::invokeMethod(
                this,
                [this, item = *found, index = *index] {
                    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
                    m_commit(item, index);
                },
                Qt::QueuedConnection);
    }
    // Runs for a refused drop too, so no item or target is left behind.
    m_state.clear();
    return accepted;
}

bool PetalDrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        if (validateDrop(enter->mimeData())) {
            dropEntered();
            enter->setDropAction(dropUpdated(enter->position()));
            enter->accept();
        } else {
            enter->ignore();
        }
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        const Qt::DropAction action = dropUpdated(move->position());
        move->setDropAction(action);
        move->setAccepted(action != Qt::IgnoreAction);
        return true;
    }
    case QEvent::DragLeave:
        dropExited();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const bool accepted = performDrop(drop->position(), drop->mimeData());
        drop->setDropAction(Qt::MoveAction);
        drop->setAccepted(accepted);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace quorvane
