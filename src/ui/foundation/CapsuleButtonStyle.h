#pragma once

#include "platform/desktop/Appearance.h"
#include "ui/foundation/Motion.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <optional>

class QPainter;

namespace quorvane {

// The look of the interface's push buttons: a pill 32 px high at least, its label in the system
// font at 13 px on one line, never truncated, with 16 px on either side. Three kinds: primary
// (accent fill, darker while pressed), secondary (raised neutral fill, hairline border) and
// discreet (no fill, accent text). A disabled button keeps its colours at 40 % opacity; a pressed
// one shrinks to the motion set's press scale.
struct CapsuleButtonStyle
{
    enum class Kind
    {
        primary,
        secondary,
        discreet
    };

    Kind kind = Kind::secondary;
    bool fillsWidth = false; // stretches to the width offered instead of hugging its label

    static constexpr double minimumHeight = 32;
    static constexpr double horizontalPadding = 16;
    static constexpr double fontSize = 13;
    static constexpr double disabledOpacity = 0.4;

    QColor foreground(const platform::Appearance::Settings& settings) const;
    // The capsule's fill; transparent for a discreet button. `pressed` runs from 0 (resting) to 1
    // (pressed) so that the change of fill can be animated.
    QColor fill(double pressed, const platform::Appearance::Settings& settings) const;
    // The 1-px border drawn inside the capsule's edge: secondary buttons only.
    std::optional<QColor> border(const platform::Appearance::Settings& settings) const;
    static double opacity(bool enabled) { return enabled ? 1.0 : disabledOpacity; }
    // The scale about the centre for a press progress between 0 and 1.
    static double scale(double pressed, const Tokens::Motion& motion);

    // The button's size for a label of the given size, in a column `offeredWidth` wide (used when
    // the button fills the width and the column is wider than the button needs).
    QSizeF size(const QSizeF& label, std::optional<double> offeredWidth = std::nullopt) const;

    // Draws the capsule (fill and border) in `rect`.
    void paintBackground(QPainter& painter, const QRectF& rect, double pressed,
                         const platform::Appearance::Settings& settings) const;

    friend bool operator==(const CapsuleButtonStyle&, const CapsuleButtonStyle&) = default;
};

} // namespace quorvane
