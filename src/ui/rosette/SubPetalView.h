#pragma once

#include "ui/rosette/RosaceModel.h"

#include <QAbstractButton>
#include <QFont>
#include <QPainterPath>
#include <functional>
#include <optional>

namespace quorvane {

// One choice of the sub-ring that the group petal opens: a glass sector between the sub-ring's
// radii, 25 degrees wide on a 30-degree pitch centred on the parent petal, with the choice's label
// over its digit and no icon. Highlighted when it is the ring's highlighted choice; no offset and
// no animation. Like a petal it covers the rosette canvas with the sector as its mask.
//
// The label is drawn whole, on one line, inside the sector: the label and its digit sit on the
// sector's middle, and where the sector is too narrow there for the label, the pair moves along the
// sector, as little as it needs, to where it is wider; only when no place holds it is the label
// set smaller, in small steps and as little as it needs, down to 8 px. A label too long for the
// sector even then is cut with "…" (the built-in choices never are). Assistive technologies read
// it whole.
class SubPetalView : public QAbstractButton
{
    Q_OBJECT
public:
    SubPetalView(const RosaceModel::SubRing& ring, int item, int count, std::function<void()> choose,
                 QWidget* parent = nullptr);

    const RosaceModel::SubRing& ring() const { return m_ring; }
    int item() const { return m_item; }
    int count() const { return m_count; }
    // Shows choice `item` of the ring around a main ring of `count` petals.
    void set(const RosaceModel::SubRing& ring, int item, int count);
    void setChoose(std::function<void()> choose) { m_choose = std::move(choose); }

    const RosacePetal& petal() const;
    bool isHighlighted() const;
    // The (start, end) angles and the sector outline, in canvas coordinates.
    std::pair<double, double> angles() const;
    QPainterPath sector() const;
    // The label as drawn: whole, unless even the smallest size is too wide for the sector.
    QString shownLabel() const { return labelFit().text; }

    static constexpr double labelSize = 11;
    static constexpr double smallestLabelSize = 8;
    // The label shrinks by this much at a time.
    static constexpr double sizeStep = 0.25;
    // How far, and by how much at a time, the label and digit may move from the sector's middle.
    static constexpr double largestShift = 12;
    static constexpr double shiftStep = 2;
    // The room kept between the texts and the sector's edge.
    static constexpr double edgeMargin = 3;
    static constexpr double digitSize = 10;
    static constexpr double disabledOpacity = 0.4;
    // Midway between the sub-ring's radii.
    static double textRadius();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // How the label is drawn: its font, its text (cut when it had to be) and the rectangles of the
    // label and the digit, in canvas coordinates.
    struct LabelFit
    {
        QFont font;
        QString text;
        QRectF labelRect;
        QRectF digitRect;
    };
    // Measured once for what the view shows, and again when it or the application's font changes.
    const LabelFit& labelFit() const;
    LabelFit fitLabel() const;

    void refresh();
    static QFont digitFont();
    // How far a band from `top`, `height` high, reaches from `x` towards `direction` (-1 left, +1
    // right) while it stays inside the outline with the edge margin all round; none when even the
    // line at `x` is outside.
    static std::optional<double> reach(const QPainterPath& outline, double x, double top, double height,
                                       int direction);

    RosaceModel::SubRing m_ring;
    int m_item;
    int m_count;
    std::function<void()> m_choose;
    mutable std::optional<LabelFit> m_fit;
};

} // namespace quorvane
