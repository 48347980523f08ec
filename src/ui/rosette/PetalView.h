#pragma once

#include "ui/rosette/RosacePetal.h"

#include <QAbstractButton>
#include <QPainterPath>
#include <functional>

class QVariantAnimation;

namespace quorvane {

// One petal of the main ring: a glass sector with the petal's icon and its digit, drawn on the
// whole rosette canvas (the widget covers the canvas; its mask is the sector, so clicks elsewhere
// reach the petals below). A highlighted petal is filled (the accent, or its colour's highlight
// shade) and glides outwards along its centre angle by the motion set's petal hover distance; the
// change runs over the fast duration on the easing-out curve. A disabled petal is a disabled
// button whose icon and digit are drawn at 40 % opacity. The label itself is not drawn: the
// rosette's centre and the accessible name carry it.
class PetalView : public QAbstractButton
{
    Q_OBJECT
public:
    PetalView(int index, int count, const RosacePetal& petal, bool isHighlighted,
              std::function<void()> choose, QWidget* parent = nullptr);

    int index() const { return m_index; }
    int count() const { return m_count; }
    void setPosition(int index, int count);
    const RosacePetal& petal() const { return m_petal; }
    void setPetal(const RosacePetal& petal);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    void setChoose(std::function<void()> choose) { m_choose = std::move(choose); }

    // The outward shift drawn now (it moves while the highlight animates).
    QPointF offset() const;
    // How far the highlight has come: 0 at rest, 1 fully highlighted.
    double highlightProgress() const { return m_progress; }
    // The sector at rest, in canvas coordinates.
    QPainterPath sector() const;

    static constexpr double innerRadius = 68;
    static constexpr double outerRadius = 168;
    static constexpr double iconSize = 19.2;
    static constexpr double iconRadius = 118;
    static constexpr double digitSize = 10;
    static constexpr double digitRadius = 150;
    static constexpr double disabledOpacity = 0.4;

    // "<label>, touche <n>", and the hint: the detail (or nothing) when enabled, else the reason.
    static QString accessibleLabel(const QString& label, int number);
    static QString accessibleHint(const RosacePetal& petal);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void applyEnabled();
    void setProgress(double progress);
    void updateShape();
    void updateAccessibility();

    int m_index;
    int m_count;
    RosacePetal m_petal;
    bool m_highlighted;
    std::function<void()> m_choose;
    double m_progress;
    QVariantAnimation* m_animation;
};

} // namespace quorvane
