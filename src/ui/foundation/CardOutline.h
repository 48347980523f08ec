#pragma once

#include "platform/desktop/Appearance.h"

#include <QRectF>

class QPainter;

namespace quorvane {

// The 1 px outline around the cards of the settings and around a key cap: a rounded rectangle with
// the given corner radius, stroked inside `bounds` (the stroke lies half a width in) in the border
// colour, which turns opaque grey when the user asks for more contrast.
void paintCardOutline(QPainter& painter, const QRectF& bounds, double cornerRadius,
                      const platform::Appearance::Settings& settings);

} // namespace quorvane
