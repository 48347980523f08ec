#pragma once

#include "ui/rosette/PetalItem.h"
#include "ui/rosette/PetalLayout.h"

#include <QObject>
#include <QPointF>
#include <functional>
#include <optional>

class QMimeData;
class QWidget;

namespace quorvane {

class PetalDragState;

// Makes a widget of the actions editor (the rosette drawing, a petal row) a drop target for the
// editor's own drags. A drag carries the item's id as plain text; a drop is accepted only while a
// drag of the editor is under way, so text from another program is refused even when it names an
// action. While the pointer moves, the target is the petal `locate` finds under it, except the
// dragged item's own petal. A drop where `locate` finds a petal reads the id, and when it names an
// available item of the layout, hands the item and the petal to `commit` on a later turn of the
// main thread's event loop; the drag state is idle again before then, whatever the outcome.
class PetalDrop final : public QObject
{
    Q_OBJECT
public:
    // The petal under a point of the target widget, or none.
    using Locate = std::function<std::optional<int>(const QPointF&)>;
    using Commit = std::function<void(const PetalItem&, int)>;

    PetalDrop(QWidget* target, PetalDragState& state, const PetalLayout& layout, Locate locate,
              Commit commit);

    const PetalLayout& layout() const { return m_layout; }
    void setLayout(const PetalLayout& layout) { m_layout = layout; }

    // The five steps of a drop, as the widget's drag events drive them.
    bool validateDrop(const QMimeData* data) const;
    void dropEntered() {}
    // The move action, or IgnoreAction (forbidden) when nothing of the editor is dragged.
    Qt::DropAction dropUpdated(const QPointF& at);
    void dropExited();
    bool performDrop(const QPointF& at, const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PetalDragState& m_state;
    PetalLayout m_layout;
    Locate m_locate;
    Commit m_commit;
};

} // namespace quorvane
