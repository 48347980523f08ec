#pragma once

#include "ui/foundation/ColorToken.h"
#include "ui/foundation/Symbols.h"

#include <QFont>
#include <QWidget>
#include <optional>

namespace quorvane {

// A small decorative mark of the onboarding's rows: a symbol or a short text centred in a square,
// optionally on a filled disc (the tinted check of a promise, the number of a step, the green check
// of "Installé"). Hidden from assistive technologies: the row around it says what it means.
class DiscMark : public QWidget
{
    Q_OBJECT
public:
    // The symbol `name` drawn `markSide` wide in `weight`.
    DiscMark(int side, std::optional<ColorToken> disc, const QString& name, double markSide,
             Symbols::Weight weight, const ColorToken& foreground, QWidget* parent = nullptr);
    // The text drawn in `font`.
    DiscMark(int side, std::optional<ColorToken> disc, const QString& text, const QFont& font,
             const ColorToken& foreground, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DiscMark(int side, std::optional<ColorToken> disc, const ColorToken& foreground, QWidget* parent);

    std::optional<ColorToken> m_disc;
    ColorToken m_foreground;
    QString m_symbol;
    double m_markSide = 0;
    Symbols::Weight m_weight = Symbols::Weight::regular;
    QString m_text;
    QFont m_font;
};

} // namespace quorvane
