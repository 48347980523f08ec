#pragma once

#include <QGraphicsEffect>

namespace quorvane {

// The rosette's entrance, applied to everything it draws: at progress v the content is drawn with
// opacity v and scaled about the canvas centre by s + v * (1 - s), s being the starting scale of the
// motion set. At v = 1 the content is drawn as it is.
class RosaceEntranceEffect : public QGraphicsEffect
{
public:
    explicit RosaceEntranceEffect(QObject* parent = nullptr);

    double progress() const { return m_progress; }
    double startScale() const { return m_startScale; }
    void setState(double progress, double startScale);

    // The scale drawn at a progress.
    static double scale(double progress, double startScale)
    {
        return startScale + progress * (1 - startScale);
    }

protected:
    void draw(QPainter* painter) override;

private:
    double m_progress = 1;
    double m_startScale = 1;
};

} // namespace quorvane
