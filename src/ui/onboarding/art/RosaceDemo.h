#pragma once

#include "platform/Clock.h"
#include "ui/foundation/Motion.h"
#include "ui/rosette/PetalLayout.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace quorvane {

class RosacePreview;

// The animated rosette of the first-run window's illustrations: the small drawing of a rosette
// (RosacePreview, drawn 1.1 times its size) comes into view with the gentle spring, then highlights
// the first "Par catégorie" petal and names it in the centre, as if the user were about to choose it.
//
// Each time the widget is shown, and whenever its run number changes while it is shown, the
// demonstration starts again from the hidden look: at once hidden (scale `scaleEnter`, opacity 0);
// after `durationInstant` the reveal, a spring of `springGentleDuration` and `springGentleBounce`
// carrying scale to 1 and opacity to 1; `springGentleDuration` later the highlight, faded in over
// `durationFast` on `easingOut`. The motion set is the one in force when the run starts, so reduced
// motion fades without scaling and is over within about a quarter of a second. Hiding the widget
// (not a spontaneous hide such as a minimised window) stops the run: nothing is left waiting.
// Every wait and every frame goes through the clock it is given. A picture: no focus, no clicks.
class RosaceDemo final : public QWidget
{
    Q_OBJECT
public:
    static constexpr double scaleFactor = 1.1;
    // The frame: 264 × 1.1.
    static constexpr double frameSide = 290.4;
    // Between two frames of an animation.
    static constexpr platform::Clock::Duration frameInterval{16};

    RosaceDemo(const PetalLayout& layout, int run, bool hasBackground, platform::Clock& clock,
               QWidget* parent = nullptr);
    ~RosaceDemo() override;

    const PetalLayout& layout() const { return m_layout; }
    int run() const { return m_run; }
    void setRun(int run);

    // The demonstration's state.
    bool isShown() const { return m_isShown; }
    std::optional<int> target() const { return m_target; }
    // Whether a step or a frame is still to come.
    bool isRunning() const { return m_runContext != nullptr; }
    // The look at the clock's present: the spring's value (0 hidden, 1 revealed, above 1 while it
    // overshoots), the scale and opacity drawn, and how far the highlight has faded in (0 to 1).
    double revealValue() const;
    double scale() const;
    double opacity() const;
    double highlightProgress() const;

    // The first petal holding the built-in action "Par catégorie"; none without one.
    static std::optional<int> sortByTypeIndex(const PetalLayout& layout);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void start();
    void stop();
    void reveal();
    void highlight();
    // Draws frames until the animations in progress end.
    void animate();
    void nextFrame();
    bool isAnimating() const;
    double secondsSince(platform::Clock::Duration moment) const;

    PetalLayout m_layout;
    int m_run;
    platform::Clock& m_clock;
    // The rosette without a highlight, and with the target highlighted and named. They only lend
    // their drawing: never shown, outside the widget tree, so nothing presents them.
    std::unique_ptr<RosacePreview> m_plain;
    std::unique_ptr<RosacePreview> m_highlighted;
    Tokens::Motion m_motion; // the set of the current run
    bool m_isShown = false;
    std::optional<int> m_target;
    bool m_highlightDone = false; // the last step has run
    bool m_framePending = false;
    platform::Clock::Duration m_revealStart{0};
    platform::Clock::Duration m_highlightStart{0};
    // Owns the current run's timers: deleting it cancels them.
    QPointer<QObject> m_runContext;
};

} // namespace quorvane
