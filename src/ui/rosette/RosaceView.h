#pragma once

#include "ui/rosette/RosaceModel.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace quorvane {

class PetalView;
class RosaceCenterView;
class RosaceEntranceEffect;
class ScopeCapsule;
class SubPetalView;

// The radial menu on screen, drawn from a `RosaceModel` on one square canvas of 528 px (y down, the
// centre at (264, 264)). From back to front: one `PetalView` per petal and, while the model has a
// sub-ring, one `SubPetalView` per choice; the `RosaceCenterView`; the `ScopeCapsule`, its top 12 px
// outside the hover radius and hidden while a sub-ring is open.
//
// The view keeps no state of its own. It follows the pointer and writes the highlight, the hover
// and the sub-ring into the model (`hover`), hands petal, choice and centre clicks to the model's
// operations, and plays the entrance each time the model's entrance count changes. The panel that
// hosts it takes the keyboard: Return or Enter, the digits 1 to 8 and the arrows go to the model's
// operations here; other keys (Escape, Delete) are left to the panel.
class RosaceView : public QWidget
{
    Q_OBJECT
public:
    explicit RosaceView(RosaceModel* model, QWidget* parent = nullptr);

    RosaceModel* model() const { return m_model; }

    // The rosette panel's content size, 528 by 528.
    static QSize panelSize();
    // The panel origin that centres the panel on `point`, kept inside `frame` when one is given
    // (on a frame narrower than the panel, the frame's left or top edge wins). Screen coordinates,
    // y down.
    static QPoint origin(const QPoint& point, const std::optional<QRect>& frame = std::nullopt);

    // The pointer at `point` (canvas coordinates): hovers and highlights the choice or petal under
    // it, opens the group's sub-ring over the group petal, and closes it over any other petal.
    void hover(const QPointF& point);
    // The pointer left the rosette: every highlight and hover is cleared; a sub-ring stays open.
    void pointerLeft();
    // The main petal under the point when it is enabled.
    std::optional<int> enabledPetalIndex(const QPointF& point) const;
    // Acts on a key as the rosette's keyboard does; false for a key it leaves to the panel.
    bool handleKey(int key, quint32 nativeScanCode = 0);
    // The same on a model: digits choose, Return takes the highlight, arrows move it.
    static bool handleKey(RosaceModel& model, int key, quint32 nativeScanCode = 0);
    // The petal number 1 to 8 a key chooses: a digit of the main row or the keypad, or the key in
    // the place of one on layouts whose digit row types other characters unshifted (AZERTY).
    static std::optional<int> petalDigit(int key, quint32 nativeScanCode);

    static constexpr double scopeCentreY = 480;
    static constexpr double scopeFrameHeight = 40;

    QSize sizeHint() const override { return panelSize(); }

protected:
    // The parts, which tests examine through a subclass.
    QList<PetalView*> petalViews() const;
    QList<SubPetalView*> subPetalViews() const;
    RosaceCenterView* centerView() const { return m_center; }
    ScopeCapsule* scopeCapsule() const { return m_scope; }
    // The entrance's progress (the content's opacity) and the scale it is drawn at: both 1 when the
    // rosette is fully shown.
    double entranceProgress() const;
    double entranceScale() const;

    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void syncPetals();
    void syncHighlights();
    void syncSubRing();
    void syncCentre();
    void syncScope();
    void playEntrance();

    QPointer<RosaceModel> m_model;
    QWidget* m_content;
    RosaceEntranceEffect* m_effect;
    QVariantAnimation* m_entrance;
    QList<PetalView*> m_petals;
    QList<SubPetalView*> m_subPetals;
    RosaceCenterView* m_center;
    ScopeCapsule* m_scope;
};

} // namespace quorvane
