#include "ui/rosette/RosacePetal.h"

#include "ui/rosette/PetalLayout.h"

#include <QCoreApplication>

namespace quorvane {

RosacePetal RosacePetal::fromItem(const PetalItem& item, const PetalLayout& layout, bool isEnabled,
                                  const std::optional<QString>& unavailableReason)
{
    RosacePetal petal;
    petal.label = layout.title(item);
    petal.symbol = item.defaultSymbol();
    if (const auto icon = layout.icons.constFind(item); icon != layout.icons.cend()) {
        if (icon->kind == PetalIcon::Kind::symbol)
            petal.symbol = icon->text;
        else
            petal.emoji = icon->text;
    }
    if (const auto color = layout.colors.constFind(item); color != layout.colors.cend())
        petal.color = *color;
    petal.detail = layout.detail(item);
    petal.unavailableReason = unavailableReason ? *unavailableReason : layout.unavailableReason(item);
    petal.isEnabled = isEnabled;
    // The actions of a later version can do nothing yet: always greyed, with their own reason.
    if (item.kind == PetalItem::Kind::action && !quorvane::isAvailable(item.builtIn)) {
        petal.unavailableReason = layout.unavailableReason(item);
        petal.isEnabled = false;
    }
    return petal;
}

QString RosacePetal::defaultUnavailableReason()
{
    static const QString reason = QCoreApplication::translate("RosacePetal", "Rien à proposer ici");
    return reason;
}

} // namespace quorvane
