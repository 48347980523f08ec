#pragma once

#include "ui/foundation/ColorToken.h"

#include <QPalette>

class QWidget;

namespace quorvane {

// Palette colours taken from tokens: a widget that Qt draws from its palette (a label's text, a
// filled background) keeps the token rather than the colour it resolved to, and takes the token's
// colour again whenever the appearance in use changes.
namespace TokenPalette {

// Gives `role` of the widget's palette the token's colour for the appearance in use, now and after
// every change of appearance, for the widget's life. A later call for the same role replaces the
// token.
void set(QWidget* widget, QPalette::ColorRole role, const ColorToken& token);

} // namespace TokenPalette

} // namespace quorvane
