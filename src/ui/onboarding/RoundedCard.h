#pragma once

#include "ui/foundation/ColorToken.h"

#include <QWidget>

namespace quorvane {

// The card behind the onboarding's blocks: a rounded rectangle with 12 px corners filled with a
// colour token, its border stroked inside the edge in another token and width. Repainted when the
// appearance changes.
class RoundedCard : public QWidget
{
    Q_OBJECT
public:
    RoundedCard(const ColorToken& fill, const ColorToken& border, double borderWidth,
                QWidget* parent = nullptr);

    const ColorToken& borderToken() const { return m_border; }
    double borderWidth() const { return m_borderWidth; }
    void setBorder(const ColorToken& border, double width);

    static constexpr double cornerRadius = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorToken m_fill;
    ColorToken m_border;
    double m_borderWidth;
};

} // namespace quorvane
