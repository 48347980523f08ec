#pragma once

#include "platform/desktop/Appearance.h"

#include <QWidget>
#include <optional>

namespace quorvane {

// A thin progress bar: a track 6 px high, a capsule filled with the muted fill, and over it, from
// the leading edge, a capsule filled with the accent over the fraction (clamped to 0…1) of the
// track's width. Exactly `width` wide when one is given, otherwise as wide as it is laid out.
// Decorative: the view around it announces the progress, so the bar is hidden from accessibility.
class ProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressBar(double fraction = 0, std::optional<double> width = std::nullopt,
                         QWidget* parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    std::optional<double> barWidth() const { return m_width; }
    void setBarWidth(std::optional<double> width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double barHeight = 6;

    // The filled part of a track for a fraction: the leading part of the track, clamped to it.
    static QRectF filledRect(const QRectF& track, double fraction);
    // Draws the bar in the track rectangle (its height should be `barHeight`).
    static void paint(QPainter& painter, const QRectF& track, double fraction,
                      const platform::Appearance::Settings& settings);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    std::optional<double> m_width;
};

} // namespace quorvane
