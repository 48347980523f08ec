#pragma once

#include <QAccessible>

class QString;
class QWidget;

namespace quorvane {

// Presents a widget and everything in it to assistive technologies as one element of the given role,
// named by the widget's accessible name: its texts are read once, in that name, and not again one by
// one as children. A Button element can be pressed: a button is clicked, any other widget has its
// `accessiblePress()` slot called, when it has one.
void presentAsOneElement(QWidget* widget, QAccessible::Role role);
// The value such an element announces after its name (empty: none).
void setAccessibleValue(QWidget* widget, const QString& value);

} // namespace quorvane
