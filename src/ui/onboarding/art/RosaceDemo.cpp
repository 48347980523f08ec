/*
 * Plays a short timed sequence on a picture: hidden, sprung into view, then one petal highlighted.
 * A show or a new run number enters start, which schedules reveal, which schedules highlight; the
 * last two also set the frame loop going. Each look is computed from the clock and the stored
 * start moments rather than by counting frames, so a late frame still shows the right state. All
 * timers hang on m_runContext, which lets stop cancel a run in one move.
 */
#include "ui/onboarding/art/RosaceDemo.h"

#include "ui/actions/RosacePreview.h"
#include "ui/foundation/AccessibilityHidden.h"

#include <QHideEvent>
#include <QImage>
#include <QPainter>
#include <QShowEvent>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace quorvane {

namespace {

platform::Clock::Duration duration(double seconds)
{
    return platform::Clock::Duration(Tokens::Motion::milliseconds(seconds));
}

} // namespace

RosaceDemo::RosaceDemo(const PetalLayout& layout, int run, bool hasBackground, platform::Clock& clock,
                       QWidget* parent)
    : QWidget(parent)
    , m_layout(layout)
    , m_run(run)
    , m_clock(clock)
    , m_plain(std::make_unique<RosacePreview>(layout, std::nullopt, std::nullopt, true, hasBackground))
    , m_highlighted(std::make_unique<RosacePreview>(layout, std::nullopt, std::nullopt, true, hasBackground))
    , m_motion(Tokens::Motion::current())
{
    // 290.4 rounds up to 291, and paintEvent works from the centre, so the spare 0.6 px is split
    // between opposite sides.
    const int side = int(std::ceil(frameSide));
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
    // Needed because no frame is drawn once a run is over: without it the finished picture would
    // keep the old colours. The overload picks the update that takes no argument.
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

RosaceDemo::~RosaceDemo()
{
    // Cancels the timers while the members still exist. Left to the parent-child cleanup, the
    // context would outlive them until the base destructor.
    stop();
}

void RosaceDemo::setRun(int run)
{
    if (run == m_run)
        return;
    m_run = run;
    // A hidden widget only remembers the number; the next showEvent starts the run.
    if (isVisible())
        start();
}

double RosaceDemo::revealValue() const
{
    if (!m_isShown)
        return 0;
    const Spring spring = m_motion.springGentle();
    const double settling = spring.settlingTime();
    const double elapsed = secondsSince(m_revealStart);
    // Past the settling time the value is exactly 1, which isAnimating relies on to end the loop.
    // The first test also keeps a zero settling time out of the division.
    if (settling <= 0 || elapsed >= settling)
        return 1;
    return spring.valueForProgress(elapsed / settling);
}

double RosaceDemo::scale() const
{
    // Not clamped, unlike the opacity, so the spring's overshoot shows as size: with a scaleEnter
    // of 0.9, a value of 1.1 gives 0.9 + 1.1 × 0.1 = 1.01.
    return m_motion.scaleEnter + revealValue() * (1 - m_motion.scaleEnter);
}

double RosaceDemo::opacity() const
{
    return std::clamp(revealValue(), 0.0, 1.0);
}

double RosaceDemo::highlightProgress() const
{
    if (!m_target)
        return 0;
    const double length = m_motion.durationFast;
    const double elapsed = secondsSince(m_highlightStart);
    if (length <= 0 || elapsed >= length)
        return 1;
    return std::clamp(m_motion.easingOut.valueForProgress(std::max(0.0, elapsed / length)), 0.0, 1.0);
}

std::optional<int> RosaceDemo::sortByTypeIndex(const PetalLayout& layout)
{
    const qsizetype index = layout.items.indexOf(PetalItem::action(PetalAction::byType));
    if (index < 0)
        return std::nullopt;
    return int(index);
}

void RosaceDemo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        start();
}

void RosaceDemo::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        stop();
}

void RosaceDemo::start()
{
    // The old context has to go before a new one replaces the pointer, or the previous run's
    // timers would keep firing into this one. m_highlighted may still hold its former target, but
    // clearing m_target keeps highlightProgress at 0 and so keeps it from being painted.
    stop();
    m_motion = Tokens::Motion::current();
    m_isShown = false;
    m_target = std::nullopt;
    m_highlightDone = false;
    m_runContext = new QObject(this);
    m_clock.singleShot(duration(m_motion.durationInstant), m_runContext, [this] { reveal(); });
    update();
}

void RosaceDemo::stop()
{
    // The QPointer turns null by itself, so isRunning is false at once, and deleting null does
    // nothing. The pending flag must be cleared too: its timer is gone, and animate would
    // otherwise refuse to start the next loop.
    delete m_runContext.data();
    m_framePending = false;
}

void RosaceDemo::reveal()
{
    m_isShown = true;
    m_revealStart = m_clock.now();
    m_clock.singleShot(duration(m_motion.springGentleDuration), m_runContext, [this] { highlight(); });
    animate();
}

void RosaceDemo::highlight()
{
    m_target = sortByTypeIndex(m_layout);
    m_highlightStart = m_clock.now();
    m_highlighted->setTarget(m_target);
    // Set before animate, which may run nextFrame at once. When the layout has no matching petal,
    // this is what lets the run end without a highlight.
    m_highlightDone = true;
    animate();
}

bool RosaceDemo::isAnimating() const
{
    return (m_isShown && revealValue() != 1) || (m_target && highlightProgress() < 1);
}

void RosaceDemo::animate()
{
    // A loop may already be running when highlight arrives; a second one would double the frames.
    if (!m_framePending)
        nextFrame();
}

void RosaceDemo::nextFrame()
{
    m_framePending = false;
    // Requested before the test, so the frame that finds the animation over still paints its final
    // look. Between the reveal and the highlight the loop may pause; m_highlightDone is then
    // false, so the context and its waiting timer survive.
    update();
    if (isAnimating()) {
        m_framePending = true;
        m_clock.singleShot(frameInterval, m_runContext, [this] { nextFrame(); });
    } else if (m_highlightDone) {
        // The highlight is the last step: once it is drawn nothing is left to wait for.
        stop();
    }
}

double RosaceDemo::secondsSince(platform::Clock::Duration moment) const
{
    return std::chrono::duration<double>(m_clock.now() - moment).count();
}

void RosaceDemo::paintEvent(QPaintEvent*)
{
    const double alpha = opacity();
    if (alpha <= 0)
        return;
    const double highlight = highlightProgress();
    const auto draw = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        const double s = scaleFactor * scale();
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(s, s);
        painter.translate(-RosacePreview::side / 2, -RosacePreview::side / 2);
        m_plain->paint(painter);
        if (highlight > 0) {
            painter.setOpacity(highlight);
            m_highlighted->paint(painter);
        }
    };
    QPainter painter(this);
    if (alpha >= 1) {
        draw(painter);
        return;
    }
    // A fading rosette fades as one picture, not shape by shape.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels to stay sharp: at a ratio of 2, 291 becomes 582. Setting the ratio on
    // the image lets draw keep using widget coordinates.
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image it writes to is drawn.
        QPainter layerPainter(&layer);
        draw(layerPainter);
    }
    painter.setOpacity(alpha);
    painter.drawImage(QPointF(0, 0), layer);
}

} // namespace quorvane
