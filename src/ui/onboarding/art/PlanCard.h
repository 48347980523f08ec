#pragma once

#include "ui/onboarding/art/FloatingCard.h"

#include <QList>

namespace quorvane {

// The preview of a tidy by type of the Downloads folder, as a card: the header with the item
// count, four destination folders with how many items each receives (counts pushed to the trailing
// edge), and the button bar: "Fermer" as plain accent text, "Ranger 45 éléments" on an accent
// capsule at least 32 px high. The buttons are drawn text and take no click.
class PlanCard final : public FloatingCard
{
    Q_OBJECT
public:
    struct Row
    {
        const char* destination; // French source
        int count;
    };

    explicit PlanCard(QWidget* parent = nullptr);

    static const QList<Row>& rows();
    // The "Ranger 45 éléments" capsule, from the card's top-left corner.
    QRectF runButtonRect() const;

protected:
    double contentHeight() const override;
    void paintContent(QPainter& painter, const QRectF& content) const override;
};

} // namespace quorvane
