#pragma once

#include <QWidget>

class QVariantAnimation;

namespace quorvane {

// An indeterminate activity indicator: eight spokes round a centre, the brightest one turning,
// `side` pixels square (16, the small control size; 10, the mini size). It turns only while shown.
// Decorative: the text beside it says what is under way.
class Spinner final : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(int side = 16, QWidget* parent = nullptr);

    static constexpr int spokes = 8;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_turn;
    int m_lead = 0;
};

} // namespace quorvane
