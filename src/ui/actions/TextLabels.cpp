/*
 * Builds the labels, text fields and bare text buttons of the panels, with fonts and colours taken
 * from the design tokens. Labels hand their token to TokenPalette, fields get a whole palette that
 * is written again whenever the appearance changes, and buttons read their token at each paint.
 * make() goes through style(), which goes through setColor(), so a label can be restyled later by
 * the same path.
 */
#include "ui/actions/TextLabels.h"

#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/CapsuleButtonStyle.h"
#include "ui/foundation/FieldStyle.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/TokenPalette.h"
#include "ui/foundation/Tokens.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <cmath>

namespace quorvane::TextLabels {

namespace {

void applyControlColors(QWidget* control)
{
    // Starts from the control's present palette, so roles not listed here keep their colours.
    QPalette palette = control->palette();
    palette.setColor(QPalette::Button, Tokens::surfaceRaised.color());
    palette.setColor(QPalette::ButtonText, Tokens::textPrimary.color());
    palette.setColor(QPalette::Window, Tokens::surface.color());
    palette.setColor(QPalette::WindowText, Tokens::textPrimary.color());
    palette.setColor(QPalette::Base, Tokens::surface.color());
    palette.setColor(QPalette::Text, Tokens::textPrimary.color());
    palette.setColor(QPalette::PlaceholderText, Tokens::textSecondary.color());
    palette.setColor(QPalette::Highlight, Tokens::accent.color());
    palette.setColor(QPalette::HighlightedText, Tokens::textOnAccent.color());
    control->setPalette(palette);
}

} // namespace

QLabel* make(const QString& text, double size, QFont::Weight weight, const ColorToken& token, QWidget* parent,
             bool wraps)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(wraps);
    // Titles may hold characters such as "<", which Qt's automatic format detection could take for
    // markup.
    label->setTextFormat(Qt::PlainText);
    style(label, size, weight, token);
    return label;
}

void style(QLabel* label, double size, QFont::Weight weight, const ColorToken& token)
{
    label->setFont(Tokens::font(size, weight));
    setColor(label, token);
}

void markAsHeading(QLabel* label)
{
    presentAsOneElement(label, QAccessible::Heading);
    // The name is copied from the text at this moment, so a label whose text changes later has to
    // be marked again.
    label->setAccessibleName(label->text());
    // A plain text element made for it already (its text was announced) gives way to the heading.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
        made && made->role() != QAccessible::Heading)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void setColor(QLabel* label, const ColorToken& token)
{
    TokenPalette::set(label, QPalette::WindowText, token);
}

QLineEdit* field(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFont(Tokens::font(13));
    followControlColors(field);
    // Its edge in the border token, which the desktop's style would take from the window colour.
    FieldStyle::apply(field);
    return field;
}

void followControlColors(QWidget* control)
{
    applyControlColors(control);
    // The control is also the connection's context, so the connection ends with it and the
    // captured pointer is not used after its destruction.
    QObject::connect(&platform::Appearance::current(), &platform::Appearance::changed, control,
                     [control] { applyControlColors(control); });
}

// A text button without bezel: the text in the token's colour, dimmed while disabled.
PlainButton* button(const QString& title, double size, const ColorToken& token, QWidget* parent)
{
    auto* button = new PlainButton(parent);
    button->setText(title);
    button->setAccessibleName(title);
    const QFont font = Tokens::font(size, QFont::Medium);
    // Widths are rounded up and padded so the text is not cut: an advance of 40.2 gives 41 + 2 =
    // 43, and a height of 15.6 gives 16 + 4 = 20.
    button->size = [font, title] {
        const QFontMetricsF metrics(font);
        return QSize(int(std::ceil(metrics.horizontalAdvance(title))) + 2,
                     int(std::ceil(metrics.height())) + 4);
    };
    // The font and title are copies, but the token is held by reference and must outlive the
    // button. Size and drawing both use the captured title, so setText() alone changes neither.
    button->paint = [button, font, title, &token](QPainter& painter, const QRect& rect) {
        painter.setOpacity(button->isEnabled() ? 1.0 : CapsuleButtonStyle::disabledOpacity);
        painter.setFont(font);
        painter.setPen(token.color());
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, title);
    };
    return button;
}

} // namespace quorvane::TextLabels
