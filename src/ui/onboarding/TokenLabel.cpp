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
    setTextFormat(Qt::RichText);
    setText(QStringLiteral("<div style=\"line-height:%1px; -qt-line-height-type:line-distance;\">%2</div>")
                .arg(spacing)
                .arg(m_text.toHtmlEscaped()));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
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
}

} // namespace quorvane
