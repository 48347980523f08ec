#pragma once

#include "intelligence/controller/ModelState.h"

#include <QColor>
#include <QIcon>
#include <QImage>

namespace quorvane {

// The tray's icon: the application's image, and while the understanding pack downloads a ring
// that fills clockwise from the top with the download's fraction, drawn around a smaller image.
// The tray does not tint what it shows, so the ring is drawn in the panel's text colour: black on a
// light panel, white on a dark one.
class MenuBarIcon
{
public:
    // The ring's side, in logical pixels.
    static constexpr int ringSide = 14;
    // The tray icon sizes the icon is drawn at.
    static const QList<int>& sizes();

    // The ring of a fraction (kept within 0…1), `ringSide` square at `scale` device pixels per
    // logical pixel: a full circle 1 pixel inside the edge, stroked 2 wide at 40 % opacity, and over it
    // the arc of the fraction, opaque with round ends, from the top clockwise.
    static QImage ringImage(double fraction, const QColor& color, qreal scale);
    // Black for a light panel, white for a dark one.
    static QColor panelTextColor(bool darkPanel);
    // The icon for the pack's state: the application's image alone, except while it downloads.
    static QIcon icon(const QIcon& application, const ModelState& packState, bool darkPanel, qreal scale);
};

} // namespace quorvane
