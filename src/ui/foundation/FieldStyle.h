#pragma once

#include <QProxyStyle>

namespace quorvane {

// The style our text fields are drawn with: the desktop's style, except for the field's edge,
// which takes the border token (a faint light hairline in dark, the opaque grey under increased
// contrast) and, while the field has the keyboard, the selected border at 1.5 px. The desktop's
// style draws that edge from the palette's window colour (Fusion darkens it by 40 %), a colour no
// token gives, which all but vanishes on the dark surface. The edge is read from the appearance in
// use each time the field is painted. Main thread.
class FieldStyle final : public QProxyStyle
{
public:
    // Draws `field` with the style from now on (one style for every field, made at the first call
    // and kept with the application).
    static void apply(QWidget* field);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    // The field's corner radius, on the outer edge of its 1-px outline.
    static constexpr double cornerRadius = 2.5;

private:
    FieldStyle();
};

} // namespace quorvane
