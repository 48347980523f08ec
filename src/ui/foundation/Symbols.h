#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

namespace quorvane {

// The symbols of the interface. Symbols keep the names the layouts store ("folder", "doc.text",
// "square.grid.2x2", …); each name maps to one drawing of the bundled Lucide set (ISC licence,
// shipped beside the drawings). A name without a drawing of its own is drawn as "folder".
// Drawings are stroked line art recoloured when drawn; the weight thickens the strokes the way a
// heavier font weight would. Drawing needs a GUI application; the name table does not.
class Symbols
{
public:
    enum class Weight
    {
        regular,
        medium,
        semibold,
        bold
    };

    // Whether the name has a drawing of its own.
    static bool isMapped(const QString& name);
    // Every name with a drawing, in table order.
    static QStringList names();
    // The resource path of the name's drawing (the folder's for an unknown name).
    static QString resourcePath(const QString& name);
    // The drawing as SVG text in the colour (its opacity left to the painter) with the weight's
    // stroke for a drawing `side` pixels wide.
    static QByteArray svg(const QString& name, const QColor& color, Weight weight, double side);

    // Draws the symbol centred in `rect`, as large as the smaller of its sides.
    static void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color,
                      Weight weight = Weight::regular);
    // The symbol as a square pixmap of `side` logical pixels at the given device pixel ratio.
    static QPixmap pixmap(const QString& name, double side, const QColor& color,
                          Weight weight = Weight::regular, qreal devicePixelRatio = 1);
};

} // namespace quorvane
