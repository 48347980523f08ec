/*
 * Measures and paints a single line made of a symbol, a title, a detail and a key cap. Painting
 * works inwards from both edges: the symbol moves the left limit, the cap moves the right one when
 * the line is chosen, and the texts share what remains. sizeHint adds up the same pieces, so a
 * change to the spacing in one has to be made in the other.
 */
#include "ui/commandbar/CommandChoiceLine.h"

#include "ui/foundation/KeyCap.h"
#include "ui/foundation/OneLine.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace quorvane {

CommandChoiceLine::CommandChoiceLine(const QString& symbol, const QString& title, const QString& detail,
                                     const QString& keys, QWidget* parent)
    : CommandBarLine(parent)
    , m_symbol(symbol)
    , m_title(title)
    , m_detail(detail)
    , m_keys(keys)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title + QStringLiteral(", ") + detail);
    // An empty action to start with, so that pressing a line whose click was never set does
    // nothing.
    click = [] {};
    press = [this] {
        // Runs a copy, because the action may lead to click being replaced or the line being
        // retired while it is still running.
        const auto run = click;
        run();
    };
}

void CommandChoiceLine::setOpacity(double opacity)
{
    if (m_opacity == opacity)
        return;
    m_opacity = opacity;
    update();
}

QFont CommandChoiceLine::titleFont()
{
    return Tokens::font(13, QFont::Medium);
}

QFont CommandChoiceLine::detailFont()
{
    return Tokens::font(13);
}

QSize CommandChoiceLine::sizeHint() const
{
    const double texts = QFontMetricsF(titleFont()).horizontalAdvance(OneLine::of(m_title)) + spacing +
                         QFontMetricsF(detailFont()).horizontalAdvance(OneLine::of(m_detail));
    // The cap's width is counted even when the line is not chosen, so the hint stays the same as
    // the choice moves.
    const double width =
        2 * horizontalPadding + symbolSide + spacing + texts + spacing + KeyCap::sizeFor(m_keys).width();
    return QSize(int(std::ceil(width)), minimumLineHeight);
}

QSize CommandChoiceLine::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout make the line narrower than its texts, which are then cut
    // in paintEvent.
    return QSize(0, minimumLineHeight);
}

void CommandChoiceLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintBackground(painter);
    // Set after the background is painted, so only the symbol, texts and cap fade.
    painter.setOpacity(m_opacity);

    const double height = this->height();
    double left = horizontalPadding;
    double right = width() - horizontalPadding;
    Symbols::paint(painter, QRectF(left, (height - symbolSide) / 2, symbolSide, symbolSide), m_symbol,
                   Tokens::iconPrimary.color());
    left += symbolSide + spacing;
    if (isChosen()) {
        const QSize cap = KeyCap::sizeFor(m_keys);
        KeyCap::paint(painter,
                      QRectF(right - cap.width(), (height - cap.height()) / 2, cap.width(), cap.height()),
                      m_keys, platform::Appearance::current().settings());
        right -= cap.width() + spacing;
    }
    // The title keeps its width; the detail gives way first.
    const QFontMetricsF titleMetrics(titleFont());
    const QString title = OneLine::of(m_title);
    // With 300 px free, a title of 120 px keeps its 120 and the detail gets 180 less the spacing;
    // a title of 400 px is held to 300 and cut. The lower bound of 0 covers a line too narrow for
    // either.
    const double titleWidth = std::min(titleMetrics.horizontalAdvance(title), std::max(0.0, right - left));
    painter.setFont(titleFont());
    painter.setPen(Tokens::textPrimary.color());
    // The extra pixel keeps rounding from cutting a title that fits exactly.
    OneLine::draw(painter, QRectF(left, 0, titleWidth + 1, height), Qt::AlignLeft | Qt::AlignVCenter,
                  titleMetrics.elidedText(title, Qt::ElideRight, titleWidth + 1));
    left += titleWidth + spacing;
    // When the title has used up the room, the detail is not drawn at all.
    if (right > left) {
        const QFontMetricsF detailMetrics(detailFont());
        painter.setFont(detailFont());
        painter.setPen(Tokens::textSecondary.color());
        OneLine::draw(painter, QRectF(left, 0, right - left, height), Qt::AlignLeft | Qt::AlignVCenter,
                      detailMetrics.elidedText(OneLine::of(m_detail), Qt::ElideRight, right - left));
    }
}

} // namespace quorvane
