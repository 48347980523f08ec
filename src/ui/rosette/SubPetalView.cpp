/*
 * Shows one choice of a sub-ring as a glass sector and runs a callback when it is clicked. The
 * constructor and `set` store the ring, the index and the main ring's petal count, then `refresh`
 * derives the enabled state, accessibility texts and mask from them and drops the cached label
 * layout. Outline, mask, hit test and text placement share the same angles and the canvas's
 * coordinates, so they have to change together. Painting asks `labelFit` for the layout, which
 * `fitLabel` works out on first use after each drop by trying sizes and positions against the
 * outline.
 */
#include "ui/rosette/SubPetalView.h"

#include "ui/foundation/GlassSurface.h"
#include "ui/foundation/Tokens.h"
#include "ui/rosette/PetalView.h"
#include "ui/rosette/RosaceGeometry.h"
#include "ui/rosette/SectorMask.h"
#include "ui/rosette/SectorShape.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace quorvane {

SubPetalView::SubPetalView(const RosaceModel::SubRing& ring, int item, int count,
                           std::function<void()> choose, QWidget* parent)
    : QAbstractButton(parent)
    , m_ring(ring)
    , m_item(item)
    , m_count(count)
    , m_choose(std::move(choose))
{
    // The widget spans the whole canvas square from its origin, so `rect().center()` in `sector`
    // and the points from `RosaceGeometry` share one coordinate system.
    const int side = int(RosaceGeometry::size());
    setGeometry(0, 0, side, side);
    setFocusPolicy(Qt::NoFocus);
    // The callback is looked up at click time, so `setChoose` can replace it without a new
    // connection; an empty one is skipped.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_choose)
            m_choose();
    });
    // A repaint is enough here: colours are resolved in `paintEvent`, and the cached layout holds
    // none.
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
    // Called directly, since `set` with the values just stored would return early and leave the
    // mask and texts unset.
    refresh();
}

void SubPetalView::set(const RosaceModel::SubRing& ring, int item, int count)
{
    // Equal values keep the mask and the measured label, which are costly to rebuild.
    if (ring == m_ring && item == m_item && count == m_count)
        return;
    m_ring = ring;
    m_item = item;
    m_count = count;
    refresh();
}

const RosacePetal& SubPetalView::petal() const
{
    // An index outside the ring yields this empty petal. It is static so that the returned
    // reference stays valid; a reference into `m_ring` lasts only until the next `set`.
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
    // Equal angles stand for "no sector": `sector` turns them into an empty path, in which no
    // label position fits.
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
    m_fit.reset();
    update();
}

bool SubPetalView::hitButton(const QPoint& pos) const
{
    // The mask is slightly wider than the outline to spare its antialiased edge, so a press on
    // that rim reaches the widget but is not counted as a click.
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
    // A highlighted choice glows in its own colour when it has one, else in the accent; the tint
    // below applies whether or not it is highlighted.
    if (highlighted)
        glass.highlight =
            shown.color ? highlightColor(*shown.color).resolved(settings) : Tokens::accent.resolved(settings);
    if (shown.color)
        glass.tint = tintColor(*shown.color).resolved(settings);
    glass.paint(painter, sector(), settings);

    // Set after the glass is painted, so a disabled choice fades its label and digit but not its
    // background.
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

const SubPetalView::LabelFit& SubPetalView::labelFit() const
{
    // Filled lazily from const methods, hence the mutable member; `refresh` and `changeEvent`
    // empty it.
    if (!m_fit)
        m_fit = fitLabel();
    return *m_fit;
}

SubPetalView::LabelFit SubPetalView::fitLabel() const
{
    const QPainterPath outline = sector();
    const auto [start, end] = angles();
    const QPointF centre = RosaceGeometry::pointAt((start + end) / 2, textRadius());
    const QString label = petal().label;
    const QString digit = QString::number(m_item + 1);
    const QFontMetricsF digitMetrics(digitFont());
    const double digitWidth = digitMetrics.horizontalAdvance(digit);

    // The label at `size` over the digit, the pair centred on the text point moved down by `shift`,
    // the label moved sideways as little as its room there needs. With `cut`, a label longer than
    // the room is cut to it; else there is no such layout. None when the digit or the line itself
    // leaves the sector.
    const auto layout = [&](double size, double shift, bool cut) -> std::optional<LabelFit> {
        LabelFit fit;
        fit.font = Tokens::font(size, QFont::DemiBold);
        const QFontMetricsF metrics(fit.font);
        // Label and digit are centred as one block: with heights of 14 and 12 and no shift, the
        // label starts 13 above the centre.
        const double top = centre.y() + shift - (metrics.height() + digitMetrics.height()) / 2;
        const auto left = reach(outline, centre.x(), top, metrics.height(), -1);
        const auto right = reach(outline, centre.x(), top, metrics.height(), +1);
        if (!left || !right)
            return std::nullopt;
        const double room = *left + *right;
        const double natural = metrics.horizontalAdvance(label);
        if (natural > room && !cut)
            return std::nullopt;
        fit.text = natural <= room ? label : metrics.elidedText(label, Qt::ElideRight, room);
        const double width = std::min(natural, room);
        // Moves the label only as far as the shorter side forces it. With 10 free on the left, 40
        // on the right and a width of 30, the middle may lie from 5 to 25 right of the centre, so
        // it ends up 5 to the right.
        const double middle =
            std::clamp(centre.x(), centre.x() - *left + width / 2, centre.x() + *right - width / 2);
        fit.labelRect = QRectF(middle - width / 2 - 1, top, width + 2, metrics.height());
        fit.digitRect = QRectF(middle - digitWidth / 2 - 1, top + metrics.height(), digitWidth + 2,
                               digitMetrics.height());
        // The digit follows the label sideways and sits on a lower band that `reach` did not test,
        // so its own box is checked with the same margin.
        const QRectF digitRoom =
            QRectF(middle - digitWidth / 2, top + metrics.height(), digitWidth, digitMetrics.height())
                .adjusted(-edgeMargin, -edgeMargin, edgeMargin, edgeMargin);
        if (!outline.contains(digitRoom))
            return std::nullopt;
        return fit;
    };
    // The largest size first; at each, the places nearest the sector's middle first.
    const auto shifts = [] {
        // Gives 0, 2, -2, 4, -4 and so on to 12, -12; positive shifts go down.
        QList<double> all{0};
        for (double shift = shiftStep; shift <= largestShift; shift += shiftStep)
            all << shift << -shift;
        return all;
    }();
    // Size is the outer loop, so all 13 positions are tried at 11 before 10.75 is considered:
    // moving is preferred to shrinking. The small tolerance keeps 8 itself in the loop should the
    // repeated subtraction round below it.
    for (double size = labelSize; size >= smallestLabelSize - 1e-9; size -= sizeStep)
        for (const double shift : shifts)
            if (auto fit = layout(size, shift, false))
                return *fit;
    // Even the smallest size is too wide anywhere: cut where the line is longest.
    std::optional<LabelFit> widest;
    // The strict comparison keeps the earlier of two equally wide cuts, which is the one nearer
    // the middle.
    for (const double shift : shifts)
        if (auto fit = layout(smallestLabelSize, shift, true);
            fit && (!widest || fit->labelRect.width() > widest->labelRect.width()))
            widest = fit;
    if (widest)
        return *widest;
    // Reached when no position holds even the digit, as with an empty outline; text and rectangles
    // stay empty.
    LabelFit none;
    none.font = Tokens::font(smallestLabelSize, QFont::DemiBold);
    return none;
}

QFont SubPetalView::digitFont()
{
    return Tokens::font(digitSize, QFont::Medium);
}

std::optional<double> SubPetalView::reach(const QPainterPath& outline, double x, double top, double height,
                                          int direction)
{
    // Found by halving: along a horizontal band the sector is one run around its middle.
    const auto fits = [&](double distance) {
        // The tested band keeps one end at `x` and grows only towards `direction`, so each side is
        // measured on its own.
        const double from = direction < 0 ? x - distance : x;
        return outline.contains(
            QRectF(from - edgeMargin, top - edgeMargin, distance + 2 * edgeMargin, height + 2 * edgeMargin));
    };
    if (!fits(0))
        return std::nullopt;
    // Keeps `inside` at a distance that fits and takes the outer radius as one that does not.
    // Starting from 200, ten halvings bring the gap below 0.25.
    double inside = 0, outside = RosaceGeometry::subRingOuterRadius();
    while (outside - inside > 0.25) {
        const double middle = (inside + outside) / 2;
        (fits(middle) ? inside : outside) = middle;
    }
    // The lower bound has itself been tested, so the result errs towards too little room.
    return inside;
}

void SubPetalView::changeEvent(QEvent* event)
{
    // The cached font and rectangles were measured with the old font, so they are dropped before
    // the base class handles the change.
    if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::FontChange)
        m_fit.reset();
    QAbstractButton::changeEvent(event);
}

} // namespace quorvane
