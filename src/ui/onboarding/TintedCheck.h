#pragma once

#include <QWidget>

namespace quorvane {

// A check mark in the accent text colour on a 24 × 24 disc of the accent tint. Decorative: hidden
// from assistive technologies.
class TintedCheck final : public QWidget
{
    Q_OBJECT
public:
    explicit TintedCheck(QWidget* parent = nullptr);

    static constexpr int side = 24;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane
