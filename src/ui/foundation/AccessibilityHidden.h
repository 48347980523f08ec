#pragma once

class QWidget;

namespace quorvane {

// Hides a decorative widget (a check glyph, a key hint) from assistive technologies: its
// accessible interface reports it invisible and without a role, so that the control around it is
// announced by its own text alone.
void hideFromAccessibility(QWidget* widget);
bool isHiddenFromAccessibility(const QWidget* widget);

} // namespace quorvane
