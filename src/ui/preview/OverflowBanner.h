#pragma once

#include <QWidget>

namespace quorvane {

// The banner above the list when the plan left operations out beyond its cap: "Un plan range 1000
// fichiers au plus." and how many stay in place, on the control fill, 32 high.
class OverflowBanner final : public QWidget
{
    Q_OBJECT
public:
    explicit OverflowBanner(qint64 remaining, QWidget* parent = nullptr);

    static constexpr int lineHeight = 32;
    static constexpr qint64 cap = 1000;
    static QString text(qint64 remaining);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_remaining;
};

} // namespace quorvane
