#include "ui/rosette/SubPetalView.h"

#include "ui/foundation/GlassSurface.h"
#include "ui/foundation/Tokens.h"
#include "ui/rosette/PetalView.h"
#include "ui/rosette/RosaceGeometry.h"
#include "ui/rosette/SectorMask.h"
#include "ui/rosette/SectorShape.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quorvane {

SubPetalView::SubPetalView(const RosaceModel::SubRing& ring, int item, int count,
                           std::function<void()> choose, QWidget* parent)
    : QAbstractButton(parent)
    , m_ring(ring)
    , m_item(item)
    , m_count(count)
    , m_choose(std::move(choose))
{
    const int side = int(RosaceGeometry::size());
    setGeometry(0, 0, side, side);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_choose)
            m_choose();
    });
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
    refresh();
}

void SubPetalView::set(const RosaceModel::SubRing& ring, int item, int count)
{
    if (ring == m_ring && item == m_item && count == m_count)
        return;
    m_ring = ring;
    m_item = item;
    m_count = count;
    refresh();
}

const RosacePetal& SubPetalView::petal() const
{
    static const RosacePetal none;
    return m_item >= 0 && m_item < m_ring.petals.size() ? m_ring.petals[m_item] : none;
}

bool SubPetalView::isHighlighted() const
{
    return m_ring.highlighted == m_item;
}

double SubPetalView::textRadius()
{
    return (RosaceGeometry::subRingInnerRadius() + RosaceGeometry::subRingOuterRadius()) / 2;
}

std::pair<double, double> SubPetalView::angles() const
{
    const auto sectors = RosaceGeometry::subSectorAngles(m_ring.parent, m_count, int(m_ring.petals.size()));
    if (m_item < 0 || m_item >= sectors.size())
        return {0, 0};
    return sectors[m_item];
}

QPainterPath SubPetalView::sector() const
{
    const auto [start, end] = angles();
    if (start == end)
        return {};
    return SectorShape{start, end, RosaceGeometry::subRingInnerRadius(), RosaceGeometry::subRingOuterRadius()}
        .path(QRectF(rect()));
}

void SubPetalView::refresh()
{
    const RosacePetal& shown = petal();
    setEnabled(shown.isEnabled);
    // A disabled choice lets the pointer through to the rosette, which still follows it there.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown.isEnabled);
    setAccessibleName(PetalView::accessibleLabel(shown.label, m_item + 1));
    setAccessibleDescription(PetalView::accessibleHint(shown));
    setMask(sectorMask(sector()));
    update();
}

bool SubPetalView::hitButton(const QPoint& pos) const
{
    return sector().contains(QPointF(pos));
}

void SubPetalView::paintEvent(QPaintEvent*)
{
    const auto settings = platform::Appearance::current().settings();
    const RosacePetal& shown = petal();
    const bool highlighted = isHighlighted();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    GlassSurface glass;
    if (highlighted)
        glass.highlight =
            shown.color ? highlightColor(*shown.color).resolved(settings) : Tokens::accent.resolved(settings);
    if (shown.color)
        glass.tint = tintColor(*shown.color).resolved(settings);
    glass.paint(painter, sector(), settings);

    painter.setOpacity(shown.isEnabled ? 1.0 : disabledOpacity);
    const auto [start, end] = angles();
    const QPointF centre = RosaceGeometry::pointAt((start + end) / 2, textRadius());
    const QFont labelFont = Tokens::font(labelSize, QFont::DemiBold);
    const QFont digitFont = Tokens::font(digitSize, QFont::Medium);
    const QFontMetricsF labelMetrics(labelFont);
    const QFontMetricsF digitMetrics(digitFont);
    const QString digit = QString::number(m_item + 1);
    const double width =
        std::max(labelMetrics.horizontalAdvance(shown.label), digitMetrics.horizontalAdvance(digit));
    const double height = labelMetrics.height() + digitMetrics.height();
    const double top = centre.y() - height / 2;

    painter.setFont(labelFont);
    painter.setPen(highlighted ? Tokens::textOnAccent.resolved(settings)
                               : Tokens::textPrimary.resolved(settings));
    painter.drawText(QRectF(centre.x() - width / 2 - 1, top, width + 2, labelMetrics.height()),
                     Qt::AlignCenter, shown.label);
    painter.setFont(digitFont);
    painter.setPen(highlighted ? Tokens::textOnAccent.resolved(settings)
                               : Tokens::textSecondary.resolved(settings));
    painter.drawText(
        QRectF(centre.x() - width / 2 - 1, top + labelMetrics.height(), width + 2, digitMetrics.height()),
        Qt::AlignCenter, digit);
}

} // namespace quorvane
