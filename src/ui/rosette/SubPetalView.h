#pragma once

#include "ui/rosette/RosaceModel.h"

#include <QAbstractButton>
#include <QFont>
#include <QPainterPath>
#include <functional>

namespace quorvane {

// One choice of the sub-ring that the group petal opens: a glass sector between the sub-ring's
// radii, 25 degrees wide on a 30-degree pitch centred on the parent petal, with the choice's label
// over its digit and no icon. Highlighted when it is the ring's highlighted choice; no offset and
// no animation. Like a petal it covers the rosette canvas with the sector as its mask.
//
// The label stays inside the sector: a label too wide for the sector where it is drawn is set
// smaller, down to 8 px, and cut with "…" when even that is too wide. Assistive technologies read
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

    static constexpr double labelSize = 11;
    static constexpr double smallestLabelSize = 8;
    // The room kept between the texts and the sector's edge.
    static constexpr double edgeMargin = 3;
    static constexpr double digitSize = 10;
    static constexpr double disabledOpacity = 0.4;
    // Midway between the sub-ring's radii.
    static double textRadius();

protected:
    void paintEvent(QPaintEvent* event) override;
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
    LabelFit labelFit() const;

    void refresh();
    static QFont digitFont();
    // The width of the widest line centred on `centreX`, from `top` and `height` high, that stays
    // inside the outline with the edge margin all round.
    static double roomAt(const QPainterPath& outline, double centreX, double top, double height);

    RosaceModel::SubRing m_ring;
    int m_item;
    int m_count;
    std::function<void()> m_choose;
};

} // namespace quorvane
