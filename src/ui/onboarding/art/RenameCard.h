#pragma once

#include "ui/onboarding/art/FloatingCard.h"

#include <QList>
#include <QString>

namespace quorvane {

// What renaming by content does, as a card: a heading, a divider and three files, each with the
// name a camera or a recorder gave it (a sample shown as it is) and, under an accent arrow, the
// name the product gives it from what it holds (translated). Both names of a file start at the
// same place, after a 16 px symbol column.
class RenameCard final : public FloatingCard
{
    Q_OBJECT
public:
    struct Pair
    {
        QString symbol;
        QString before;
        const char* after; // French source of the new name
    };

    explicit RenameCard(QWidget* parent = nullptr);

    static const QList<Pair>& pairs();

protected:
    double contentHeight() const override;
    void paintContent(QPainter& painter, const QRectF& content) const override;
};

} // namespace quorvane
