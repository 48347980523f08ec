#pragma once

#include "ui/rosette/PetalLayout.h"

#include <QPointF>
#include <QWidget>
#include <optional>

class QPainter;

namespace quorvane {

// A small, passive drawing of the user's rosette: the radial menu's own canvas (RosaceGeometry, 528
// units across) with the same radii, angles, icons and numbers, scaled about its centre so that the
// hit-test circle (radius RosaceGeometry::hoverRadius) spans 244 px, in a 264 × 264 px frame. One
// petal may be drawn as the drop target (filled) and one as selected (a 1.5-px ring); the target look
// wins when both name the same petal. The centre disc names the target when asked to, else shows the
// search glyph. No hover, no clicks, no animation: the owner decides everything and sets it again.
// For assistive technologies it is one element: "Ta rosace, <n> pétales", valued with the petals'
// numbers and titles.
class RosacePreview final : public QWidget
{
    Q_OBJECT
public:
    explicit RosacePreview(const PetalLayout& layout, std::optional<int> target = std::nullopt,
                           std::optional<int> selected = std::nullopt, bool namesTarget = false,
                           bool hasBackground = true, QWidget* parent = nullptr);

    const PetalLayout& layout() const { return m_layout; }
    void setLayout(const PetalLayout& layout);
    std::optional<int> target() const { return m_target; }
    void setTarget(std::optional<int> target);
    std::optional<int> selected() const { return m_selected; }
    void setSelected(std::optional<int> selected);
    bool namesTarget() const { return m_namesTarget; }
    void setNamesTarget(bool namesTarget);
    bool hasBackground() const { return m_hasBackground; }
    void setHasBackground(bool hasBackground);

    static constexpr double side = 264;          // the frame, in pixels
    static constexpr double drawnDiameter = 244; // the hit-test circle as drawn
    static constexpr double acceptRadius = 168;  // canvas units: a drop lands on a petal as drawn
    static constexpr double cornerRadius = 16;

    // Canvas units per frame pixel, inverted: 244 / (2 × hoverRadius).
    static double scale();
    // The canvas point under a point of the frame.
    static QPointF canvasPoint(const QPointF& framePoint);
    // The petal under a point of the frame, for a rosette of `count` petals: none outside the ring of
    // 68 to 168 canvas units (so never in the band where the radial menu still answers the pointer),
    // for a count below 1, or for a point that is not finite.
    static std::optional<int> petalIndex(const QPointF& framePoint, int count);

    // "Ta rosace, <n> pétales".
    static QString accessibleLabel(const PetalLayout& layout);
    // "1, Par catégorie ; 2, Par date ; …".
    static QString accessibleValue(const PetalLayout& layout);

    QSize sizeHint() const override;
    // Draws the frame's content with the painter's origin at the frame's top-left corner; what
    // paintEvent draws, for an owner that scales or fades the drawing.
    void paint(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateAccessibility();
    void paintPetal(QPainter& painter, int index) const;
    void paintCentre(QPainter& painter) const;

    PetalLayout m_layout;
    std::optional<int> m_target;
    std::optional<int> m_selected;
    bool m_namesTarget;
    bool m_hasBackground;
};

} // namespace quorvane
