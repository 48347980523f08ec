#include "ui/onboarding/TokenLabel.h"

#include <QAccessibleWidget>

namespace quorvane {

namespace {

// Static text named by its plain text, or a heading once the label is made one (the interface is
// kept for the label's life, so the role is read each time).
class LabelInterface final : public QAccessibleWidget
{
public:
    explicit LabelInterface(TokenLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QAccessible::Role role() const override
    {
        return label()->isHeading() ? QAccessible::Heading : QAccessible::StaticText;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return label()->accessibleName().isEmpty() ? label()->plainText() : label()->accessibleName();
        return QAccessibleWidget::text(kind);
    }

private:
    TokenLabel* label() const { return static_cast<TokenLabel*>(widget()); }
};

QAccessibleInterface* labelFactory(const QString&, QObject* object)
{
    if (auto* label = qobject_cast<TokenLabel*>(object))
        return new LabelInterface(label);
    return nullptr;
}

} // namespace

TokenLabel::TokenLabel(const QString& text, const QFont& font, const ColorToken& color, QWidget* parent)
    : QLabel(parent)
    , m_text(text)
    , m_color(color)
{
    static const bool installed = [] {
        QAccessible::installFactory(labelFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setText(text);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFont(font);
    setAccessibleName(text);
    applyColor();
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, &TokenLabel::applyColor);
}

void TokenLabel::wrapWithLineSpacing(double spacing)
{
    setWordWrap(true);
    m_lineSpacing = spacing;
    applyText();
    // Never shorter than its lines at the width it is given (a new policy drops the label's
    // height-for-width, so it is set again).
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TokenLabel::setPlainText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(m_secondColor ? m_text + QLatin1Char(' ') + m_secondLine : m_text);
    applyText();
}

void TokenLabel::setColorToken(const ColorToken& color)
{
    if (color == m_color)
        return;
    m_color = color;
    applyColor();
}

void TokenLabel::setSecondLine(const QString& text, const ColorToken& color)
{
    m_secondLine = text;
    m_secondColor = color;
    setAccessibleName(m_text + QLatin1Char(' ') + m_secondLine);
    applyText();
}

void TokenLabel::applyText()
{
    if (m_secondColor) {
        // The colour of the second line is written into the text, so it is rewritten with the
        // appearance.
        setTextFormat(Qt::RichText);
        setText(QStringLiteral("%1<br><span style=\"color:%2\">%3</span>")
                    .arg(m_text.toHtmlEscaped(), m_secondColor->color().name(QColor::HexRgb),
                         m_secondLine.toHtmlEscaped()));
    } else if (m_lineSpacing) {
        setTextFormat(Qt::RichText);
        setText(
            QStringLiteral("<div style=\"line-height:%1px; -qt-line-height-type:line-distance;\">%2</div>")
                .arg(*m_lineSpacing)
                .arg(m_text.toHtmlEscaped()));
    } else {
        setText(m_text);
    }
}

void TokenLabel::setHeading(bool heading)
{
    m_isHeading = heading;
}

void TokenLabel::applyColor()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_color.color());
    palette.setColor(QPalette::Text, m_color.color());
    setPalette(palette);
    if (m_secondColor)
        applyText();
}

} // namespace quorvane
