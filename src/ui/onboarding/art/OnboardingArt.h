#pragma once

#include "ui/onboarding/OnboardingStatus.h"
#include "ui/onboarding/OnboardingStep.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QWidget>
#include <optional>

class QPainter;

namespace quorvane {

namespace platform {
class Clock;
}

class Bubble;
class ContextMenuCard;
class OnboardingView;
class RosaceDemo;

// The illustration pane of the first-run window: beside each page but the last, one small scene
// that shows what the page is about, over the backdrop picture.
//
// | page         | scene                                                   | caption                 |
// | welcome      | the rosette demonstration                               | right click or the key  |
// | finder       | a file-manager window and its context menu with         | follows the file manager|
// |              | « Ranger avec Quorvane » (dashed until it is installed) | and the action          |
// | rosace       | the rosette demonstration over a file-manager window     | the rosette's key       |
// | intelligence | renaming by content and a search in plain words         | none                    |
// | firstTidy    | the preview of a tidy                                   | Ctrl+Z undoes it        |
// | ready        | the backdrop alone                                      | none                    |
//
// The scene is padded 40 and centred; cards may be shifted off their place in the column, and the
// pane clips whatever reaches past its edges. The demonstrations show the built-in petal layout
// whatever the user's own rosette is, and replay from their hidden look whenever `demoRun` changes.
// The status only changes the finder scene and the captions, at once. A picture only: no focus, no
// clicks, hidden from assistive technologies as a whole.
class OnboardingArt final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int padding = 40;

    // `clock` times the demonstrations; the system's when none is given.
    OnboardingArt(OnboardingStep step, const OnboardingStatus& status, int demoRun, QWidget* parent = nullptr,
                  platform::Clock* clock = nullptr);

    // Fills a page's illustration side (`container`) of the first-run window with the pane, which
    // then follows the view's status and demonstration number. Fits OnboardingView::PageFactory.
    static void mount(OnboardingView& view, OnboardingStep step, QWidget* container);

    OnboardingStep step() const { return m_step; }
    const OnboardingStatus& status() const { return m_status; }
    void setStatus(const OnboardingStatus& status);
    int demoRun() const { return m_demoRun; }
    void setDemoRun(int demoRun);

    // The caption under a page's scene, in the interface language; none for a page without one.
    static std::optional<QString> caption(OnboardingStep step, const OnboardingStatus& status);

    // What the scene shows.
    QList<RosaceDemo*> demos() const;
    Bubble* bubble() const { return m_bubble; }
    ContextMenuCard* contextMenu() const { return m_contextMenu; }
    // The rectangle each piece of the scene draws in (cards and the caption without their
    // shadows), in the pane's coordinates, in drawing order.
    QList<QRectF> pieceRects() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // One piece of the scene: its widget, the margin it keeps around its drawing for a shadow and
    // where the drawing's centre lies from the centre of the scene's row that holds it.
    struct Layer
    {
        QWidget* widget;
        int outset;
        QPointF offset;
    };
    // One row of the scene's column: the space it takes, and its layers.
    struct Row
    {
        QSizeF size;
        QList<Layer> layers;
    };

    void buildScene();
    // The pane's colour and the backdrop picture over the whole pane.
    void paintBackdrop(QPainter& painter) const;
    // The scene's column as the pieces now stand, and its spacing.
    QList<Row> sceneRows() const;
    double sceneSpacing() const;
    void layoutScene();

    OnboardingStep m_step;
    OnboardingStatus m_status;
    int m_demoRun;
    platform::Clock& m_clock;
    RosaceDemo* m_demo = nullptr;
    Bubble* m_bubble = nullptr;
    ContextMenuCard* m_contextMenu = nullptr;
    QList<QWidget*> m_cards; // the other cards, top to bottom
    QImage m_backdrop;       // paintBackdrop() as last drawn, in the device's pixels
    QColor m_backdropColour; // the pane's colour it was drawn with
};

} // namespace quorvane
