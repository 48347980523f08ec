#include "ui/onboarding/TintedCheck.h"

#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"

#include <QPainter>

namespace quorvane {

TintedCheck::TintedCheck(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    hideFromAccessibility(this);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void TintedCheck::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Tokens::accentTint.color());
    painter.drawEllipse(QRectF(0, 0, side, side));
    const double mark = 10.8;
    Symbols::paint(painter, QRectF((side - mark) / 2, (side - mark) / 2, mark, mark),
                   QStringLiteral("checkmark"), Tokens::textAccent.color(), Symbols::Weight::bold);
}

} // namespace quorvane
