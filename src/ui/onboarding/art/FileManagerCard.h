#pragma once

#include "ui/onboarding/art/FloatingCard.h"

#include <QList>
#include <QString>

namespace quorvane {

// A file-manager window on the Downloads folder, drawn in the product's own style: its title, a
// divider and five files, the first four selected (accent rows), as when the user is about to
// call the rosette or open the context menu. The file names are samples shown as they are in
// every language; the title is translated.
class FileManagerCard final : public FloatingCard
{
    Q_OBJECT
public:
    struct Row
    {
        QString name;
        QString symbol;
        bool selected;
    };

    explicit FileManagerCard(QWidget* parent = nullptr);

    static const QList<Row>& rows();
    // A row's rectangle inside the card, from the card's top-left corner.
    QRectF rowRect(int index) const;

protected:
    double contentHeight() const override;
    void paintContent(QPainter& painter, const QRectF& content) const override;
};

} // namespace quorvane
