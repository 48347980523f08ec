#pragma once

#include "ui/rosette/PetalItem.h"

#include <QObject>
#include <QPoint>
#include <optional>

class QWidget;

namespace quorvane {

class PetalDragState;

// Makes a widget of the actions editor (a petal row, an "À ajouter" card) the source of a drag of
// its item: once the pointer has moved far enough with the button down, the item becomes the
// dragged one and a drag starts that carries its id as plain text, with a picture of the widget.
// The drag state stays as the drop targets leave it: a drag let go elsewhere keeps its item until
// the next drop or click in the editor.
class PetalDragSource final : public QObject
{
    Q_OBJECT
public:
    PetalDragSource(QWidget* source, const PetalItem& item, PetalDragState& state);

    const PetalItem& item() const { return m_item; }

    static constexpr char mimeType[] = "text/plain";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();

    QWidget* m_source;
    PetalItem m_item;
    PetalDragState& m_state;
    std::optional<QPoint> m_pressedAt;
};

} // namespace quorvane
