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
    const LabelFit fit = labelFit();
    painter.setFont(fit.font);
    painter.setPen(highlighted ? Tokens::textOnAccent.resolved(settings)
                               : Tokens::textPrimary.resolved(settings));
    painter.drawText(fit.labelRect, Qt::AlignCenter | Qt::TextSingleLine, fit.text);
    painter.setFont(digitFont());
    painter.setPen(highlighted ? Tokens::textOnAccent.resolved(settings)
                               : Tokens::textSecondary.resolved(settings));
    painter.drawText(fit.digitRect, Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_item + 1));
}

SubPetalView::LabelFit SubPetalView::labelFit() const
{
    const QPainterPath outline = sector();
    const auto [start, end] = angles();
    const QPointF centre = RosaceGeometry::pointAt((start + end) / 2, textRadius());
    const QString label = petal().label;
    const QFontMetricsF digitMetrics(digitFont());
    const double digitWidth = digitMetrics.horizontalAdvance(QString::number(m_item + 1));

    // The label over the digit, the pair centred on the text point, at a label size from `size`.
    const auto layout = [&](double size) {
        LabelFit fit;
        fit.font = Tokens::font(size, QFont::DemiBold);
        const QFontMetricsF metrics(fit.font);
        const double top = centre.y() - (metrics.height() + digitMetrics.height()) / 2;
        const double room = roomAt(outline, centre.x(), top, metrics.height());
        const double width = std::min(metrics.horizontalAdvance(label), room);
        fit.text = metrics.horizontalAdvance(label) <= room ? label
                                                            : metrics.elidedText(label, Qt::ElideRight, room);
        fit.labelRect = QRectF(centre.x() - width / 2 - 1, top, width + 2, metrics.height());
        fit.digitRect = QRectF(centre.x() - digitWidth / 2 - 1, top + metrics.height(), digitWidth + 2,
                               digitMetrics.height());
        return fit;
    };
    for (double size = labelSize; size > smallestLabelSize; size -= 0.5) {
        LabelFit fit = layout(size);
        if (fit.text == label)
            return fit;
    }
    return layout(smallestLabelSize);
}

QFont SubPetalView::digitFont()
{
    return Tokens::font(digitSize, QFont::Medium);
}

double SubPetalView::roomAt(const QPainterPath& outline, double centreX, double top, double height)
{
    // The widest line centred on `centreX` that stays `edgeMargin` inside the outline, found by
    // halving: the sector is convex enough along a horizontal line for the room to be one run.
    const auto fits = [&](double halfWidth) {
        return outline.contains(QRectF(centreX - halfWidth - edgeMargin, top - edgeMargin,
                                       2 * (halfWidth + edgeMargin), height + 2 * edgeMargin));
    };
    if (!fits(0))
        return 0;
    double inside = 0, outside = RosaceGeometry::subRingOuterRadius();
    while (outside - inside > 0.25) {
        const double middle = (inside + outside) / 2;
        (fits(middle) ? inside : outside) = middle;
    }
    return 2 * inside;
}

} // namespace quorvane
