#pragma once

#include <QWidget>

namespace quorvane {

// A horizontal line 1 high across its width, in the border colour of the appearance in use: what
// separates a panel's header, list and footer.
class Hairline final : public QWidget
{
    Q_OBJECT
public:
    explicit Hairline(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane
