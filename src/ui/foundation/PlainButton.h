#pragma once

#include <QAbstractButton>
#include <functional>

namespace quorvane {

// A button drawn by `paint` alone, without bezel; its whole rectangle takes
// clicks. For assistive technologies it is one element (its drawing is its accessible name), with a
// value of its own. `action` runs on click; it may rebuild the view that holds the button.
class PlainButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PlainButton(QWidget* parent = nullptr);

    std::function<void()> action = [] {};
    std::function<void(QPainter&, const QRect&)> paint;
    std::function<QSize()> size;
    QString accessibleValue;
    bool isAccessibleHeader = false;
    bool isSelected = false; // announced as selected
    double focusRadius = 6;  // corners of the focus ring

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane
