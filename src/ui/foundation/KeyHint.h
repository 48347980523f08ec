#pragma once

#include "ui/foundation/ColorToken.h"
#include "ui/foundation/Tokens.h"

#include <QWidget>

namespace quorvane {

// The small label after a button's title that shows the key doing the same thing ("esc",
// "Ctrl+Z"): the key verbatim, 12 px, in a dimmer level of the surrounding label's colour. Hidden
// from accessibility: the button is announced by its title alone.
class KeyHint : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
public:
    explicit KeyHint(const QString& key = {}, QWidget* parent = nullptr);

    QString key() const { return m_key; }
    void setKey(const QString& key);
    // The colour of the label the hint stands beside (primary text by default).
    void setForeground(const ColorToken& token);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QFont font();
    // The dimmer level of a label colour that a hint is drawn in.
    static QColor colorBeside(const QColor& labelColor);
    // Draws a hint's text in `rect`, vertically centred.
    static void paint(QPainter& painter, const QRectF& rect, const QString& key, const QColor& labelColor,
                      Qt::Alignment horizontal = Qt::AlignHCenter);

signals:
    void keyChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_key;
    ColorToken m_foreground = Tokens::textPrimary;
};

} // namespace quorvane
