#pragma once

#include "ui/foundation/ColorToken.h"

#include <QRectF>
#include <QWidget>
#include <array>

namespace quorvane {

// The product's symbol: a folder of three rounded bars (tab, back, front) drawn with the two symbol
// tokens, so it follows the appearance. Every measure is a fraction of the width it is given; its
// height is not read, nothing is clipped. Decorative: callers hide it from assistive technologies.
class AppSymbol final : public QWidget
{
    Q_OBJECT
public:
    struct Bar
    {
        double x;
        double y;
        double width;
        double height;
        double radius;
        ColorToken color;
    };

    // `small`: the geometry drawn at 16 px.
    explicit AppSymbol(bool small, QWidget* parent = nullptr);

    static const std::array<Bar, 3>& regularBars();
    static const std::array<Bar, 3>& smallBars();
    // Bar `index`'s rectangle for a symbol `width` wide, from its top-left corner.
    static QRectF barRect(const Bar& bar, double width);
    // Draws the symbol with its top-left corner at the origin.
    static void paint(QPainter& painter, bool small, double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_small;
};

} // namespace quorvane
