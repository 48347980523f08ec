#pragma once

#include "ui/onboarding/art/FloatingCard.h"

#include <QList>
#include <QString>

namespace quorvane {

// A search typed in plain words, as a card: the label, the field with its query already typed (no
// caret, no placeholder, the accent border always drawn), the line of found files with the action
// offered on them, and the first three found files with their folder. The files and the companies
// in their names are invented; the names and the folders are in the interface's language.
class SearchCard final : public FloatingCard
{
    Q_OBJECT
public:
    struct Found
    {
        const char* name;   // French source of the file's name
        const char* folder; // French source of the folder's name
    };

    explicit SearchCard(QWidget* parent = nullptr);

    static const QList<Found>& found();
    // The field's rectangle, from the card's top-left corner.
    QRectF fieldRect() const;

protected:
    double contentHeight() const override;
    void paintContent(QPainter& painter, const QRectF& content) const override;
};

} // namespace quorvane
