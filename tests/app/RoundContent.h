#pragma once

#include <QPainter>
#include <QWidget>

// A round content drawn on nothing, as the rosette draws itself: an opaque disc 20 pixels inside
// its square, ringed by a faint shadow.
class RoundContent final : public QWidget
{
public:
    static inline const QColor discColour{200, 80, 40};
    // Off, it draws nothing, as a content whose drawing has not come yet.
    bool drawing = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!drawing)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 60));
        painter.drawEllipse(rect());
        painter.setBrush(discColour);
        painter.drawEllipse(rect().adjusted(20, 20, -20, -20));
    }
};
