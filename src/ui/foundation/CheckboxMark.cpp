#include "ui/foundation/CheckboxMark.h"

#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvane {

namespace {
// The glyph's symbol is drawn like 9 px bold text.
constexpr double kSymbolSide = 10;
} // namespace

CheckboxMark::CheckboxMark(CheckState state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setFixedSize(int(side), int(side));
    hideFromAccessibility(this);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void CheckboxMark::setState(CheckState state)
{
    if (m_state == state)
        return;
    m_state = state;
    update();
}

void CheckboxMark::paint(QPainter& painter, const QPointF& origin, CheckState state,
                         const platform::Appearance::Settings& settings)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(origin, QSizeF(side, side));
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius, cornerRadius);
    if (state == CheckState::unchecked) {
        painter.fillPath(shape, Tokens::surface.resolved(settings));
        const double inset = uncheckedBorder / 2;
        QPainterPath border;
        border.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                              cornerRadius - inset);
        painter.setPen(QPen(Tokens::borderStrong.resolved(settings), uncheckedBorder));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(border);
    } else {
        painter.fillPath(shape, Tokens::accent.resolved(settings));
        const QString symbol =
            state == CheckState::checked ? QStringLiteral("checkmark") : QStringLiteral("minus");
        const QRectF symbolRect(box.center().x() - kSymbolSide / 2, box.center().y() - kSymbolSide / 2,
                                kSymbolSide, kSymbolSide);
        Symbols::paint(painter, symbolRect, symbol, Tokens::iconOnAccent.resolved(settings),
                       Symbols::Weight::bold);
    }
    painter.restore();
}

void CheckboxMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), m_state, platform::Appearance::current().settings());
}

} // namespace quorvane
