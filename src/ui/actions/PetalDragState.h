#pragma once

#include "ui/rosette/PetalItem.h"

#include <QObject>
#include <optional>

namespace quorvane {

// What a drag in the actions editor is doing, shared by its drag sources and drop targets: the item
// being dragged, and the petal the pointer is over. Each notifies only on a change. Main thread.
class PetalDragState final : public QObject
{
    Q_OBJECT
public:
    explicit PetalDragState(QObject* parent = nullptr);

    const std::optional<PetalItem>& dragged() const { return m_dragged; }
    void setDragged(const std::optional<PetalItem>& item);
    std::optional<int> target() const { return m_target; }
    void setTarget(std::optional<int> target);
    // Back to idle: nothing dragged, no target.
    void clear();

signals:
    void draggedChanged();
    void targetChanged();

private:
    std::optional<PetalItem> m_dragged;
    std::optional<int> m_target;
};

} // namespace quorvane
