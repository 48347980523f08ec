#include "ui/actions/TextLabels.h"

#include "ui/foundation/Tokens.h"

#include <QLabel>
#include <QLineEdit>

namespace quorvane::TextLabels {

namespace {

constexpr char kTokenProperty[] = "quorvaneTextToken";

void applyFieldColors(QLineEdit* field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Tokens::surface.color());
    palette.setColor(QPalette::Text, Tokens::textPrimary.color());
    palette.setColor(QPalette::PlaceholderText, Tokens::textSecondary.color());
    palette.setColor(QPalette::Highlight, Tokens::accent.color());
    palette.setColor(QPalette::HighlightedText, Tokens::textOnAccent.color());
    field->setPalette(palette);
}

void applyColor(QLabel* label, const ColorToken& token)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, token.color());
    label->setPalette(palette);
}

} // namespace

QLabel* make(const QString& text, double size, QFont::Weight weight, const ColorToken& token, QWidget* parent,
             bool wraps)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Tokens::font(size, weight));
    label->setWordWrap(wraps);
    label->setTextFormat(Qt::PlainText);
    setColor(label, token);
    QObject::connect(&platform::Appearance::current(), &platform::Appearance::changed, label, [label] {
        applyColor(label,
                   *reinterpret_cast<const ColorToken*>(label->property(kTokenProperty).value<quintptr>()));
    });
    return label;
}

void setColor(QLabel* label, const ColorToken& token)
{
    label->setProperty(kTokenProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&token)));
    applyColor(label, token);
}

QLineEdit* field(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFont(Tokens::font(13));
    applyFieldColors(field);
    QObject::connect(&platform::Appearance::current(), &platform::Appearance::changed, field,
                     [field] { applyFieldColors(field); });
    return field;
}

} // namespace quorvane::TextLabels
