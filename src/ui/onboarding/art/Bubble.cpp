/*
 * Measures a line of text with an optional symbol and paints it on a shadowed capsule, in a widget
 * fixed to just the size this takes. capsuleSize is the shared measure: fit adds the shadow's room
 * around it and paintEvent sets the capsule inside that room, so both have to use the same font,
 * padding and spacing.
 */
#include "ui/onboarding/art/Bubble.h"

#include "ui/foundation/Shadow.h"
#include "ui/foundation/Tokens.h"
#include "ui/onboarding/art/ArtText.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quorvane {

namespace {

constexpr double fontSize = 12;
constexpr double spacing = 8;
constexpr double horizontalPadding = 12;
constexpr double verticalPadding = 6;

QFont textFont()
{
    return Tokens::font(fontSize, QFont::Medium);
}

Shadow bubbleShadow()
{
    return {Tokens::shadowSoft.color(), 3, {0, 2}};
}

} // namespace

Bubble::Bubble(const QString& text, const std::optional<QString>& symbol, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_symbol(symbol)
{
    setFocusPolicy(Qt::NoFocus);
    // Clicks pass through to whatever lies beneath the caption.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
    fit();
}

void Bubble::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The widget's size is fixed, so it has to be fitted to the new text before the repaint.
    fit();
    update();
}

// For a text 70.4 wide with a symbol, the width is 70.4 + 13 + 8 = 91.4, rounded up to 92, plus 24
// of padding: 116.
QSizeF Bubble::capsuleSize() const
{
    double width = art::textWidth(m_text, textFont());
    double height = art::lineHeight(textFont());
    if (m_symbol) {
        width += art::symbolSide(fontSize) + spacing;
        height = std::max(height, art::symbolSide(fontSize));
    }
    return {std::ceil(width) + 2 * horizontalPadding, std::ceil(height) + 2 * verticalPadding};
}

int Bubble::outset()
{
    return int(std::ceil(bubbleShadow().reach()));
}

void Bubble::fit()
{
    const QSizeF size = capsuleSize();
    // The casts lose nothing, as capsuleSize already rounds up and adds whole paddings.
    setFixedSize(int(size.width()) + 2 * outset(), int(size.height()) + 2 * outset());
}

void Bubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(QPointF(outset(), outset()), capsuleSize());
    QPainterPath shape;
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    bubbleShadow().paint(painter, shape);
    painter.fillPath(shape, Tokens::surface.color());

    QRectF content =
        capsule.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    if (m_symbol) {
        art::paintSymbol(painter, content, *m_symbol, fontSize, Tokens::iconPrimary.color());
        // The text starts after the symbol and the gap, 13 + 8 = 21 further in, the same amount
        // that capsuleSize added.
        content.setLeft(content.left() + art::symbolSide(fontSize) + spacing);
    }
    art::paintLine(painter, content, m_text, textFont(), Tokens::textPrimary.color());
}

} // namespace quorvane
