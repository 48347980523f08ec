#pragma once

#include "ui/foundation/ColorToken.h"

#include <QFont>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace quorvane {

class PlainButton;

// The plain texts and text fields of the actions editor's panels, in the system font and a colour token that
// follows the appearance in use.
namespace TextLabels {

// A label of `size` px at `weight` in the token's colour (see TokenPalette); wrapping when asked.
QLabel* make(const QString& text, double size, QFont::Weight weight, const ColorToken& token, QWidget* parent,
             bool wraps = false);
// Gives a label made otherwise (a label of its own kind) the same font and colour as `make`.
void style(QLabel* label, double size, QFont::Weight weight, const ColorToken& token);
// Announces the label to assistive technologies as a heading, named by its text as it is now (call
// it again after a change of text).
void markAsHeading(QLabel* label);
// Gives the label another colour token, which it follows when the appearance changes.
void setColor(QLabel* label, const ColorToken& token);

// A one-line text field with the placeholder, in the page's colours: the surface behind the text,
// the primary colour for typing and the secondary one for the placeholder.
QLineEdit* field(const QString& placeholder, QWidget* parent);
// Gives a control (a field, a pop-up menu) the page's colours and keeps them with the appearance.
void followControlColors(QWidget* control);

// A text button without bezel: the title at `size` px, medium, in the token's colour, dimmed while
// disabled.
PlainButton* button(const QString& title, double size, const ColorToken& token, QWidget* parent);

} // namespace TextLabels

} // namespace quorvane
