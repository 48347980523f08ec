/*
 * Each setter stores the new value before it emits, so a listener can read it back at once.
 */
#include "ui/actions/PetalDragState.h"

namespace quorvane {

PetalDragState::PetalDragState(QObject* parent)
    : QObject(parent)
{
}

void PetalDragState::setDragged(const std::optional<PetalItem>& item)
{
    if (item == m_dragged)
        return;
    m_dragged = item;
    emit draggedChanged();
}

void PetalDragState::setTarget(std::optional<int> target)
{
    if (target == m_target)
        return;
    m_target = target;
    emit targetChanged();
}

void PetalDragState::clear()
{
    // Listeners of draggedChanged still read the old target here.
    setDragged(std::nullopt);
    setTarget(std::nullopt);
}

} // namespace quorvane
