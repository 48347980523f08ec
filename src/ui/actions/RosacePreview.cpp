/*
 * Paints a scaled-down rosette and maps points of its frame back to petals. The setters store what
 * the owner decides and ask for a repaint only when the value differs; a new layout also renews
 * the accessible texts. Painting moves the painter into canvas units, draws the petals in order
 * and then the centre disc. canvasPoint() undoes that same transform, so the petal found under a
 * point matches the one drawn there, and a change to one must be made in the other.
 */
#include "ui/actions/RosacePreview.h"

#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/rosette/PetalIconView.h"
#include "ui/rosette/PetalView.h"
#include "ui/rosette/RosaceCenterView.h"
#include "ui/rosette/RosaceGeometry.h"
#include "ui/rosette/RosacePetal.h"
#include "ui/rosette/SectorShape.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quorvane {

namespace {

// Canvas units like the rest of the drawing, so these sizes shrink with scale() on screen.
constexpr double previewTitleSize = 13;
constexpr double secondSize = 10;
constexpr double textPadding = 12;

// The second line under a named target: a built-in action's subtitle; nothing for a custom action.
QString secondLine(const PetalItem& item)
{
    if (const auto action = item.builtInAction())
        return subtitle(*action);
    return {};
}

} // namespace

RosacePreview::RosacePreview(const PetalLayout& layout, std::optional<int> target,
                             std::optional<int> selected, bool namesTarget, bool hasBackground,
                             QWidget* parent)
    : QWidget(parent)
    , m_layout(layout)
    , m_target(target)
    , m_selected(selected)
    , m_namesTarget(namesTarget)
    , m_hasBackground(hasBackground)
{
    setFixedSize(int(side), int(side));
    setAttribute(Qt::WA_TranslucentBackground);
    presentAsOneElement(this, QAccessible::Graphic);
    updateAccessibility();
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void RosacePreview::setLayout(const PetalLayout& layout)
{
    if (layout == m_layout)
        return;
    // The target and selected indices are left as they are; one beyond the new layout matches no
    // petal, and paintCentre() checks the range itself.
    m_layout = layout;
    updateAccessibility();
    update();
}

void RosacePreview::setTarget(std::optional<int> target)
{
    if (target == m_target)
        return;
    m_target = target;
    update();
}

void RosacePreview::setSelected(std::optional<int> selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void RosacePreview::setNamesTarget(bool namesTarget)
{
    if (namesTarget == m_namesTarget)
        return;
    m_namesTarget = namesTarget;
    update();
}

void RosacePreview::setHasBackground(bool hasBackground)
{
    if (hasBackground == m_hasBackground)
        return;
    m_hasBackground = hasBackground;
    update();
}

double RosacePreview::scale()
{
    // The circle leaves (264 − 244) / 2 = 10 px free on each side of the frame.
    return drawnDiameter / (2 * RosaceGeometry::hoverRadius());
}

QPointF RosacePreview::canvasPoint(const QPointF& framePoint)
{
    const double half = side / 2;
    const double s = scale();
    const QPointF c = RosaceGeometry::centre();
    // Frame point (132, 132) gives the canvas centre; (254, 132) is 122 px to its right, which
    // divided by the scale is exactly one hoverRadius.
    return {(framePoint.x() - half) / s + c.x(), (framePoint.y() - half) / s + c.y()};
}

std::optional<int> RosacePreview::petalIndex(const QPointF& framePoint, int count)
{
    const QPointF q = canvasPoint(framePoint);
    const QPointF d = q - RosaceGeometry::centre();
    // Not-a-number fails every comparison, so it must not reach the rosette's test as a distance.
    const double distance = std::hypot(d.x(), d.y());
    // Written as a negated test so that a not-a-number distance is turned away too, while a
    // distance of exactly 168 is still accepted. The inner limit and the count are left to
    // RosaceGeometry.
    if (!(distance <= acceptRadius))
        return std::nullopt;
    return RosaceGeometry::petalIndex(q, count);
}

QString RosacePreview::accessibleLabel(const PetalLayout& layout)
{
    return tr("Ta rosace, %1 pétales").arg(Wording::locale().toString(layout.items.size()));
}

QString RosacePreview::accessibleValue(const PetalLayout& layout)
{
    QStringList entries;
    // Numbers count from 1, like the digits painted on the petals.
    for (qsizetype i = 0; i < layout.items.size(); ++i)
        entries.append(tr("%1, %2").arg(Wording::locale().toString(i + 1), layout.title(layout.items.at(i))));
    return entries.join(QStringLiteral(" ; "));
}

QSize RosacePreview::sizeHint() const
{
    return {int(side), int(side)};
}

void RosacePreview::updateAccessibility()
{
    // Both texts are computed from m_layout, so it has to be assigned before this runs.
    setAccessibleName(accessibleLabel(m_layout));
    setAccessibleValue(this, accessibleValue(m_layout));
}

void RosacePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter);
}

void RosacePreview::paint(QPainter& painter) const
{
    const auto settings = platform::Appearance::current().settings();
    // The painter may belong to an owner that goes on drawing, so its transform, pen and brush are
    // given back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hasBackground) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Tokens::background.resolved(settings));
        painter.drawRoundedRect(QRectF(0, 0, side, side), cornerRadius, cornerRadius);
    }
    // From here on everything is drawn in canvas units.
    const double s = scale();
    const QPointF c = RosaceGeometry::centre();
    // Qt applies the last call to a point first: the canvas centre is moved to the origin, then
    // scaled, then placed in the middle of the frame. Another order would shift the drawing.
    painter.translate(side / 2, side / 2);
    painter.scale(s, s);
    painter.translate(-c);
    for (int i = 0; i < m_layout.items.size(); ++i)
        paintPetal(painter, i);
    paintCentre(painter);
    painter.restore();
}

void RosacePreview::paintPetal(QPainter& painter, int index) const
{
    const auto settings = platform::Appearance::current().settings();
    const int count = int(m_layout.items.size());
    const PetalItem& item = m_layout.items.at(index);
    // Unlike the rows of the replacement list, the preview passes the real availability, which
    // dims the icon below.
    const RosacePetal petal = RosacePetal::fromItem(item, m_layout, m_layout.isAvailable(item));
    // An empty optional never equals an index, so with no target or selection set both flags stay
    // false.
    const bool isTarget = m_target == index;
    const bool isSelected = m_selected == index && !isTarget;
    const double s = scale();

    const auto [start, end] = RosaceGeometry::petalAngles(index, count);
    const double canvas = RosaceGeometry::size();
    const QPainterPath sector =
        SectorShape{start, end, RosaceGeometry::innerRadius, RosaceGeometry::outerRadius}.path(
            QRectF(0, 0, canvas, canvas));

    QColor fill = Tokens::surface.resolved(settings);
    QColor outline = Tokens::border.resolved(settings);
    QColor number = petal.color ? foregroundColor(*petal.color).resolved(settings)
                                : Tokens::textSecondary.resolved(settings);
    // A target is filled with its own highlight colour, or the accent when it has none, and its
    // outline takes the same colour. A selected petal changes only its outline.
    if (isTarget) {
        fill =
            petal.color ? highlightColor(*petal.color).resolved(settings) : Tokens::accent.resolved(settings);
        outline = fill;
        number = Tokens::textOnAccent.resolved(settings);
    } else if (isSelected) {
        outline = Tokens::borderSelected.resolved(settings);
    }

    painter.fillPath(sector, fill);
    // The tint is laid over the surface fill; a target skips it to keep its solid highlight.
    if (!isTarget && petal.color)
        painter.fillPath(sector, tintColor(*petal.color).resolved(settings));
    // Dividing by the scale keeps the line width in frame pixels: at a scale of 0.5, a 1-px
    // outline needs a pen of 2 canvas units.
    painter.strokePath(sector, QPen(outline, (isSelected ? 1.5 : 1.0) / s));

    const double angle = RosaceGeometry::petalCentreAngle(index, count);
    // The lowered opacity is confined to the icon, so the number of an unavailable petal keeps its
    // full strength.
    painter.save();
    painter.setOpacity(petal.isEnabled ? 1.0 : PetalView::disabledOpacity);
    PetalIconView::paint(painter, RosaceGeometry::pointAt(angle, PetalView::iconRadius), petal.symbol,
                         petal.emoji, PetalIconView::symbolColor(petal.color, isTarget, settings),
                         PetalView::iconSize);
    painter.restore();

    const QPointF at = RosaceGeometry::pointAt(angle, PetalView::digitRadius);
    painter.setFont(Tokens::font(PetalView::digitSize, QFont::Medium));
    painter.setPen(number);
    // The 40 × 20 box is centred on the digit's point, so numbers of one or two digits stay
    // centred there.
    painter.drawText(QRectF(at.x() - 20, at.y() - 10, 40, 20), Qt::AlignCenter,
                     Wording::locale().toString(index + 1));
}

void RosacePreview::paintCentre(QPainter& painter) const
{
    const auto settings = platform::Appearance::current().settings();
    const QPointF centre = RosaceGeometry::centre();
    const double radius = RosaceCenterView::diameter / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Tokens::surface.resolved(settings));
    painter.drawEllipse(centre, radius, radius);
    // A 1.5-px ring inside the disc's edge.
    const double ring = 1.5 / scale();
    painter.setPen(QPen(Tokens::borderSelected.resolved(settings), ring));
    painter.setBrush(Qt::NoBrush);
    // The radius is reduced by half the pen so the ring's outer edge meets the disc's: with a
    // radius of 50 and a ring of 2, the pen runs along 49 and covers 48 to 50.
    painter.drawEllipse(centre, radius - ring / 2, radius - ring / 2);

    const QColor primary = Tokens::textPrimary.resolved(settings);
    // The range check matters after a layout has shrunk: a target index that no longer exists
    // falls back to the search face instead of reading past the list.
    const bool names = m_namesTarget && m_target && *m_target >= 0 && *m_target < m_layout.items.size();
    if (!names) {
        RosaceCenterView::paintSearchFace(painter, centre, primary);
        return;
    }
    const PetalItem& item = m_layout.items.at(*m_target);
    // Both lines are fitted to the disc's diameter less 12 units on each side.
    const double width = RosaceCenterView::diameter - 2 * textPadding;
    QList<std::pair<RosaceCenterView::Text, QColor>> texts{
        {RosaceCenterView::fitted(m_layout.title(item), previewTitleSize, QFont::Medium, width), primary}};
    // An empty second line is not added, so a custom action's title is handed over alone.
    if (const QString second = secondLine(item); !second.isEmpty())
        texts.append({RosaceCenterView::fitted(second, secondSize, QFont::Medium, width),
                      Tokens::textSecondary.resolved(settings)});
    RosaceCenterView::paintTexts(painter, centre, texts, width);
}

} // namespace quorvane
