#pragma once

#include "ui/foundation/ColorToken.h"

#include <QLabel>

namespace quorvane {

// A label of plain text in a token's colour, repainted when the appearance changes; wrapped text
// can carry extra space between its lines.
class TokenLabel final : public QLabel
{
    Q_OBJECT
public:
    TokenLabel(const QString& text, const QFont& font, const ColorToken& color, QWidget* parent = nullptr);

    // Wraps the text over as many lines as it needs, `spacing` pixels apart.
    void wrapWithLineSpacing(double spacing);
    const QString& plainText() const { return m_text; }
    // Announced as a heading (a page title) rather than as plain text.
    void setHeading(bool heading);
    bool isHeading() const { return m_isHeading; }

private:
    void applyColor();

    QString m_text;
    ColorToken m_color;
    bool m_isHeading = false;
};

} // namespace quorvane
