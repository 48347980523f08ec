#pragma once

#include <QWidget>

namespace quorvane {

// What the History tab shows before the first tidy: a clock, "Aucun rangement pour l'instant." and
// what will appear; one element for assistive technologies.
class EmptyHistory final : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyHistory(QWidget* parent = nullptr);

    static QString title();
    static QString detail();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane
