/*
 * Places a glyph beside a line edit and draws a filled, ringed background while the edit has
 * focus. The box paints that background itself, so an event filter on the field turns its focus
 * changes into repaints of the box. `setSpinning` passes the state to the glyph, whose timer runs
 * only while it is both spinning and visible. The field holds a copy of the palette colours, so
 * `applyAppearance` has to run again when the appearance changes.
 */
#include "ui/search/QueryBox.h"

#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace quorvane {

// The spinner or the magnifying glass. The spinner turns a short arc by a twelfth of a turn every
// 80 ms while it is shown.
class QueryBox::Glyph final : public QWidget
{
public:
    explicit Glyph(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(16, 16);
        m_timer.setInterval(80);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % 12;
            update();
        });
    }

    void setSpinning(bool spinning)
    {
        m_spinning = spinning;
        // While hidden only the flag is stored; `showEvent` starts the timer later.
        if (spinning && isVisible())
            m_timer.start();
        else
            m_timer.stop();
        update();
    }

protected:
    void showEvent(QShowEvent*) override
    {
        if (m_spinning)
            m_timer.start();
    }
    // The flag and step are kept, so a spinner shown again carries on from where it stopped.
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!m_spinning) {
            // Centred in the 16 square, this leaves 1.6 on each side.
            const double side = 12.8;
            Symbols::paint(painter, QRectF((16 - side) / 2, (16 - side) / 2, side, side),
                           QStringLiteral("magnifyingglass"), Tokens::iconAccent.color());
            return;
        }
        painter.setPen(QPen(Tokens::iconSecondary.color(), 1.75, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise when positive, so the
        // negative start turns the arc clockwise: step 3 starts at -90 degrees. The inset of 2
        // leaves room for half the pen's width.
        painter.drawArc(QRectF(2, 2, 12, 12), -m_step * 30 * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    bool m_spinning = false;
    int m_step = 0;
};

QueryBox::QueryBox(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(12);
    m_glyph = new Glyph(this);
    hideFromAccessibility(m_glyph);
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    // Not a tab stop: the window must not hand the field the keyboard when it activates; the field
    // takes it on a click or when the model asks for editing.
    m_field->setFocusPolicy(Qt::ClickFocus);
    m_field->setFont(Tokens::font(15));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Focus events go to the field, not to this widget, and the ring depends on them.
    m_field->installEventFilter(this);
    layout->addWidget(m_glyph);
    layout->addWidget(m_field, 1);
    applyAppearance();
}

void QueryBox::setSpinning(bool spinning)
{
    // Repeated calls must not reach the glyph, where starting the timer again would restart its
    // interval.
    if (spinning == m_spinning)
        return;
    m_spinning = spinning;
    m_glyph->setSpinning(spinning);
}

void QueryBox::applyAppearance()
{
    // Starts from the field's own palette so that roles not set here keep their colours. The
    // transparent base lets the box's fill show through.
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Tokens::textPrimary.color());
    palette.setColor(QPalette::PlaceholderText, Tokens::textSecondary.color());
    palette.setColor(QPalette::Highlight, Tokens::accent.color());
    palette.setColor(QPalette::HighlightedText, Tokens::textOnAccent.color());
    m_field->setPalette(palette);
    update();
}

bool QueryBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The event is only observed; the field still has to receive it to handle its focus.
    return QWidget::eventFilter(watched, event);
}

void QueryBox::paintEvent(QPaintEvent*)
{
    if (!m_field->hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Tokens::surfaceRaised.color());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Tokens::borderSelected.color(), 2));
    // A 2 wide pen straddles its path, so moving the path in by 1 keeps the whole ring inside the
    // widget; the radius of 7 makes its outer edge follow the fill's radius of 8.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
}

} // namespace quorvane
