/*
 * Draws the frame of text fields from colour tokens and passes the other primitives to a fresh
 * instance of the application's style, since a proxy style takes ownership of its base.
 */
#include "ui/foundation/FieldStyle.h"

#include "ui/foundation/CardOutline.h"
#include "ui/foundation/Tokens.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace quorvane {

// Over the style the application draws with, as it is now.
FieldStyle::FieldStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

void FieldStyle::apply(QWidget* field)
{
    // The application deletes the style with its other children; the guarded pointer then reads
    // null, and a later call makes a new one. Setting a style on a widget does not transfer
    // ownership.
    static QPointer<FieldStyle> shared;
    if (!shared) {
        shared = new FieldStyle;
        shared->setParent(qApp);
    }
    field->setStyle(shared);
}

void FieldStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (element != PE_FrameLineEdit) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const auto settings = platform::Appearance::current().settings();
    const QRectF bounds(option->rect);
    if (!(option->state & State_HasFocus)) {
        paintCardOutline(*painter, bounds, cornerRadius, settings);
        return;
    }
    // The pen is centred on its path, so insetting by 0.75 keeps the line inside the bounds; the
    // radius shrinks alike, from 2.5 to 1.75.
    constexpr double width = 1.5;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Tokens::borderSelected.resolved(settings), width));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2),
                             cornerRadius - width / 2, cornerRadius - width / 2);
    painter->restore();
}

} // namespace quorvane
