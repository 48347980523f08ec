#pragma once

#include "ui/foundation/Shadow.h"

#include <QRectF>
#include <QWidget>

namespace quorvane {

// The look shared by the floating cards of the first-run window's illustrations (the file-manager
// window, its context menu, renaming, search and the plan): the content padded by `padding`, in a
// card exactly `cardWidth` wide whose height follows the content, filled with the surface colour in
// a rounded rectangle of radius 12, outlined by a 1 px border (the strong grey when the user asks
// for more contrast) and casting the large floating shadow. A picture only: no focus, no clicks, no
// animation. The widget leaves `outset()` pixels around the card on every side for its shadow, so
// the card's centre is the widget's centre.
class FloatingCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr double cornerRadius = 12;

    double cardWidth() const { return m_cardWidth; }
    double padding() const { return m_padding; }
    // The card's size, and the card in the widget's coordinates.
    QSizeF cardSize() const;
    QRectF cardRect() const;
    // The room left around the card for its shadow.
    static int outset();
    static Shadow shadow();
    // Draws the card's frame (shadow and fill under the content) and its border (over it).
    static void paintFrame(QPainter& painter, const QRectF& card, double radius);
    static void paintBorder(QPainter& painter, const QRectF& card, double radius);

protected:
    FloatingCard(double cardWidth, double padding, QWidget* parent);

    // The height the content needs, without the padding.
    virtual double contentHeight() const = 0;
    // Draws the content inside `content` (the card less its padding).
    virtual void paintContent(QPainter& painter, const QRectF& content) const = 0;
    // Sizes the widget to the content; subclasses call it at the end of their constructor.
    void fitContent();

    void paintEvent(QPaintEvent* event) final;

private:
    double m_cardWidth;
    double m_padding;
    double m_contentHeight = 0;
};

} // namespace quorvane
