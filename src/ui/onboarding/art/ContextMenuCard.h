#pragma once

#include "ui/onboarding/art/FloatingCard.h"

namespace quorvane {

// The context menu a file manager opens on the selected files, drawn in the product's own style
// (no real file manager's look): a few everyday commands, then « Ranger avec Quorvane » between
// two dividers. Once the action is installed its item carries the product's symbol on an accent
// tint with an accent border; before, the same place shows the item's name in the secondary colour
// inside a dashed outline, where it will appear.
class ContextMenuCard final : public FloatingCard
{
    Q_OBJECT
public:
    explicit ContextMenuCard(bool isInstalled, QWidget* parent = nullptr);

    bool isInstalled() const { return m_isInstalled; }
    void setInstalled(bool installed);
    // The item of « Ranger avec Quorvane », from the card's top-left corner.
    QRectF actionRect() const;

protected:
    double contentHeight() const override;
    void paintContent(QPainter& painter, const QRectF& content) const override;

private:
    bool m_isInstalled;
};

} // namespace quorvane
