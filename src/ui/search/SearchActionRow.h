#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QWidget>

namespace quorvane {

class PlainButton;

// The row of petal buttons at the foot of the search window, 40 high, 8 between buttons. Each button
// shows its petal's icon and, beside it on one line, its label in 13 medium. The buttons share the
// row's width as evenly as their labels allow: a button whose label needs more than an even share
// is as wide as it needs, the others share the rest. When the labels do not all fit, every label
// first shrinks, down to 0.85 of its size, then the buttons' insets narrow from 8 down to 4; only a
// label that does not fit even then (a long name of the person's own) is cut with "…". The icon
// always shows. Main thread.
class SearchActionRow : public QWidget
{
    Q_OBJECT
public:
    explicit SearchActionRow(QWidget* parent = nullptr);

    // Adds `button`, which shows `label`, after the others.
    void append(PlainButton* button, const QString& label);
    const QList<PlainButton*>& buttons() const { return m_buttons; }

    // The widths of buttons showing `labels` that share `width`, the spacing between them taken off.
    static QList<int> widths(const QStringList& labels, int width);

    // How a button of `width` × `height` draws the label `text`: its icon and the text in its font, the pair
    // centred, the text in a box as wide as its glyphs.
    struct Label
    {
        QFont font;
        QString text;
        QPointF iconCentre;
        QRectF textRect;
    };
    static Label labelLayout(const QString& text, int width, int height);

    static constexpr int rowHeight = 40;
    static constexpr int spacing = 8;
    static constexpr double labelSize = 13;
    static constexpr double smallestScale = 0.85;
    static constexpr double padding = 8;
    static constexpr double smallestPadding = 4;
    static constexpr double iconSize = 12.8;
    static constexpr double iconSpacing = 8;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QList<PlainButton*> m_buttons;
    QStringList m_labels;
};

} // namespace quorvane
