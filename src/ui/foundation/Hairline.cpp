#include "ui/foundation/Hairline.h"

#include "ui/foundation/Tokens.h"

#include <QPainter>

namespace quorvane {

Hairline::Hairline(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
}

void Hairline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Tokens::border.color());
}

} // namespace quorvane
