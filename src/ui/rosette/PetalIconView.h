#pragma once

#include "platform/desktop/Appearance.h"
#include "ui/rosette/PetalColor.h"

#include <QWidget>
#include <optional>

namespace quorvane {

// The icon of a petal: an emoji in its own colours, or the petal's symbol tinted for the petal
// (the accent's foreground on a highlighted petal, the colour's foreground shade on a coloured
// one, the primary icon colour otherwise). Decorative: the petal carries the accessible text.
// The rosette's petals draw it with `paint`; the actions editor shows it as a widget.
class PetalIconView : public QWidget
{
    Q_OBJECT
public:
    explicit PetalIconView(const QString& symbol, const std::optional<QString>& emoji = std::nullopt,
                           std::optional<PetalColor> color = std::nullopt, bool isHighlighted = false,
                           double size = 19.2, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    std::optional<QString> emoji() const { return m_emoji; }
    void setEmoji(const std::optional<QString>& emoji);
    std::optional<PetalColor> color() const { return m_color; }
    void setColor(std::optional<PetalColor> color);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    double iconSize() const { return m_size; }
    void setIconSize(double size);

    QSize sizeHint() const override;

    // The colour of the symbol for a petal of that colour and highlight.
    static QColor symbolColor(std::optional<PetalColor> color, bool isHighlighted,
                              const platform::Appearance::Settings& settings);
    // Draws the emoji (when set) or the symbol in `symbolColor`, `size` pixels high, centred on
    // `centre`. An emoji's drawing is made as large as a symbol's and centred like it, whatever room
    // its font leaves around it.
    static void paint(QPainter& painter, const QPointF& centre, const QString& symbol,
                      const std::optional<QString>& emoji, const QColor& symbolColor, double size);

    // The share of the icon's box that an emoji's drawing fills. A symbol's strokes fill nine tenths
    // of it (20 of 24 units, with the stroke); an emoji's colour drawing, with its light tones and
    // soft edges, looks as large when it spans a little more.
    static constexpr double emojiInkShare = 0.95;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr double emojiMeasureSize = 96;
    // The colour emoji font at a pixel size.
    static QFont emojiFont(double size);
    // Where an emoji's ink lies when drawn at the measuring size centred on a point, relative to
    // that point; empty when it draws nothing. Measured once per emoji.
    static QRectF emojiInk(const QString& emoji);

    QString m_symbol;
    std::optional<QString> m_emoji;
    std::optional<PetalColor> m_color;
    bool m_highlighted;
    double m_size;
};

} // namespace quorvane
