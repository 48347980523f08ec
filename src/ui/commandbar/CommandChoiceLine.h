#pragma once

#include "ui/commandbar/CommandBarLine.h"

namespace quorvane {

// A line of the command bar that a click acts on: a symbol, a title in 13 px medium, a detail in
// 13 px regular secondary text (cut at its end first when space runs out) and, on the chosen line,
// the key cap of the key that acts on it. The act rows, the show-all row and, 36 px high, the
// action rows (CommandRowView) are drawn with it. Accessible as its title and detail joined by
// ", "; a click and the accessible action both run `click`.
class CommandChoiceLine : public CommandBarLine
{
    Q_OBJECT
public:
    CommandChoiceLine(const QString& symbol, const QString& title, const QString& detail, const QString& keys,
                      QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& detail() const { return m_detail; }
    const QString& keys() const { return m_keys; }
    // The opacity the line is drawn at (0.4 for a disabled row, or while the bar analyses).
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

    static constexpr int minimumLineHeight = 32;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QFont titleFont();
    static QFont detailFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_title;
    QString m_detail;
    QString m_keys;
    double m_opacity = 1;
};

} // namespace quorvane
