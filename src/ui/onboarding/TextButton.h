#pragma once

#include "ui/foundation/ColorToken.h"

#include <QAbstractButton>

namespace quorvane {

// A plain button: its title in a token's colour, without bezel, with `trailing` pixels of space
// after it. Reached with the keyboard like the capsule buttons.
class TextButton final : public QAbstractButton
{
    Q_OBJECT
public:
    TextButton(const QString& title, const QFont& font, const ColorToken& color, double trailing = 0,
               QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorToken m_color;
    double m_trailing;
};

} // namespace quorvane
