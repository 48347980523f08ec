#pragma once

#include "ui/foundation/ColorToken.h"

#include <QLabel>
#include <optional>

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
    // Replaces the text (and the accessible name), keeping how it is laid out.
    void setPlainText(const QString& text);
    const ColorToken& colorToken() const { return m_color; }
    void setColorToken(const ColorToken& color);
    // A second line under the text in another colour ("Chaque fichier," / "à sa place."); the two
    // are read as one.
    void setSecondLine(const QString& text, const ColorToken& color);
    // Announced as a heading (a page title) rather than as plain text.
    void setHeading(bool heading);
    bool isHeading() const { return m_isHeading; }

private:
    void applyColor();
    void applyText();

    QString m_text;
    ColorToken m_color;
    bool m_isHeading = false;
    std::optional<double> m_lineSpacing;
    QString m_secondLine;
    std::optional<ColorToken> m_secondColor;
};

} // namespace quorvane
