#include "ui/rosette/PetalView.h"

#include "ui/foundation/GlassSurface.h"
#include "ui/foundation/Motion.h"
#include "ui/foundation/Tokens.h"
#include "ui/rosette/PetalIconView.h"
#include "ui/rosette/RosaceGeometry.h"
#include "ui/rosette/SectorMask.h"
#include "ui/rosette/SectorShape.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

namespace quorvane {

namespace {

QColor mixed(const QColor& from, const QColor& to, double t)
{
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

} // namespace

PetalView::PetalView(int index, int count, const RosacePetal& petal, bool isHighlighted,
                     std::function<void()> choose, QWidget* parent)
    : QAbstractButton(parent)
    , m_index(index)
    , m_count(count)
    , m_petal(petal)
    , m_highlighted(isHighlighted)
    , m_choose(std::move(choose))
    , m_progress(isHighlighted ? 1 : 0)
    , m_animation(new QVariantAnimation(this))
{
    const int side = int(RosaceGeometry::size());
    setGeometry(0, 0, side, side);
    // The rosette takes the keys; petals are reached by pointer, digits and arrows.
    setFocusPolicy(Qt::NoFocus);
    applyEnabled();
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_choose)
            m_choose();
    });
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toDouble()); });
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            [this] { updateShape(); });
    updateShape();
    updateAccessibility();
}

void PetalView::setPosition(int index, int count)
{
    if (index == m_index && count == m_count)
        return;
    m_index = index;
    m_count = count;
    updateShape();
    updateAccessibility();
}

void PetalView::setPetal(const RosacePetal& petal)
{
    if (petal == m_petal)
        return;
    m_petal = petal;
    applyEnabled();
    updateAccessibility();
    update();
}

void PetalView::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    const Tokens::Motion& motion = Tokens::Motion::current();
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(highlighted ? 1.0 : 0.0);
    m_animation->setDuration(Tokens::Motion::milliseconds(motion.durationFast));
    m_animation->setEasingCurve(motion.easingOut);
    m_animation->start();
}

QPointF PetalView::offset() const
{
    const double distance = Tokens::Motion::current().distancePetalHover * m_progress;
    const double angle = RosaceGeometry::petalCentreAngle(m_index, m_count) * std::numbers::pi / 180;
    return {distance * std::cos(angle), distance * std::sin(angle)};
}

QPainterPath PetalView::sector() const
{
    const auto [start, end] = RosaceGeometry::petalAngles(m_index, m_count);
    return SectorShape{start, end, innerRadius, outerRadius}.path(QRectF(rect()));
}

QString PetalView::accessibleLabel(const QString& label, int number)
{
    return QCoreApplication::translate("PetalView", "%1, touche %2").arg(label).arg(number);
}

QString PetalView::accessibleHint(const RosacePetal& petal)
{
    if (!petal.isEnabled)
        return petal.unavailableReason;
    return petal.detail.value_or(QString());
}

void PetalView::applyEnabled()
{
    setEnabled(m_petal.isEnabled);
    // A disabled petal lets the pointer through to the rosette, which still follows it there.
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_petal.isEnabled);
}

void PetalView::setProgress(double progress)
{
    m_progress = progress;
    updateShape();
}

void PetalView::updateShape()
{
    setMask(sectorMask(sector().translated(offset())));
    update();
}

void PetalView::updateAccessibility()
{
    setAccessibleName(accessibleLabel(m_petal.label, m_index + 1));
    setAccessibleDescription(accessibleHint(m_petal));
}

bool PetalView::hitButton(const QPoint& pos) const
{
    return sector().translated(offset()).contains(QPointF(pos));
}

void PetalView::paintEvent(QPaintEvent*)
{
    const auto settings = platform::Appearance::current().settings();
    const std::optional<PetalColor>& color = m_petal.color;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(offset());
    const QPainterPath outline = sector();

    // The glass at rest, with the colour's tint; the highlight fill fades in over it.
    GlassSurface resting;
    if (color)
        resting.tint = tintColor(*color).resolved(settings);
    if (m_progress < 1)
        resting.paint(painter, outline, settings);
    if (m_progress > 0) {
        GlassSurface lit;
        lit.highlight = color ? highlightColor(*color).resolved(settings) : Tokens::accent.resolved(settings);
        painter.save();
        painter.setOpacity(std::min(1.0, m_progress));
        lit.paint(painter, outline, settings);
        painter.restore();
    }

    // Only the icon and the digit fade on a disabled petal.
    painter.setOpacity(m_petal.isEnabled ? 1.0 : disabledOpacity);
    const double centreAngle = RosaceGeometry::petalCentreAngle(m_index, m_count);
    const double lit = std::clamp(m_progress, 0.0, 1.0);
    const QColor iconColor = mixed(PetalIconView::symbolColor(color, false, settings),
                                   PetalIconView::symbolColor(color, true, settings), lit);
    PetalIconView::paint(painter, RosaceGeometry::pointAt(centreAngle, iconRadius), m_petal.symbol,
                         m_petal.emoji, iconColor, iconSize);

    const QColor restingDigit =
        color ? foregroundColor(*color).resolved(settings) : Tokens::textSecondary.resolved(settings);
    painter.setPen(mixed(restingDigit, Tokens::textOnAccent.resolved(settings), lit));
    painter.setFont(Tokens::font(digitSize, QFont::Medium));
    const QPointF digitCentre = RosaceGeometry::pointAt(centreAngle, digitRadius);
    painter.drawText(QRectF(digitCentre.x() - 20, digitCentre.y() - 10, 40, 20), Qt::AlignCenter,
                     QString::number(m_index + 1));
}

} // namespace quorvane
