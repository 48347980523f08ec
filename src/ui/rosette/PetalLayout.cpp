#include "ui/rosette/PetalLayout.h"

#include "core/Paths.h"
#include "core/TextRules.h"
#include "ui/rosette/RosacePetal.h"

#include <QCoreApplication>

namespace quorvane {

const PetalLayout& PetalLayout::defaultLayout()
{
    static const PetalLayout layout = [] {
        PetalLayout built;
        for (PetalAction action : {PetalAction::byType, PetalAction::byDate, PetalAction::toSort,
                                   PetalAction::rename, PetalAction::duplicates, PetalAction::cleanUp})
            built.items.append(PetalItem::action(action));
        return built;
    }();
    return layout;
}

const QList<QList<PetalItem>>& PetalLayout::formerDefaultOrders()
{
    static const QList<QList<PetalItem>> orders = [] {
        const auto itemsOf = [](std::initializer_list<PetalAction> actions) {
            QList<PetalItem> list;
            for (PetalAction action : actions)
                list.append(PetalItem::action(action));
            return list;
        };
        return QList<QList<PetalItem>>{
            itemsOf({PetalAction::byType, PetalAction::byDate, PetalAction::bySubject, PetalAction::usual,
                     PetalAction::duplicates, PetalAction::cleanUp}),
            itemsOf({PetalAction::byType, PetalAction::byDate, PetalAction::toSort, PetalAction::usual,
                     PetalAction::duplicates, PetalAction::cleanUp}),
        };
    }();
    return orders;
}

std::optional<int> PetalLayout::petalOf(const PetalItem& item) const
{
    const qsizetype index = items.indexOf(item);
    return index < 0 ? std::nullopt : std::optional<int>(static_cast<int>(index));
}

std::optional<CustomAction> PetalLayout::customAction(const QUuid& id) const
{
    for (const CustomAction& action : customActions) {
        if (action.id == id)
            return action;
    }
    return std::nullopt;
}

QList<PetalItem> PetalLayout::available() const
{
    QList<PetalItem> list;
    for (PetalAction action : allPetalActions())
        list.append(PetalItem::action(action));
    for (const CustomAction& action : customActions)
        list.append(PetalItem::custom(action.id));
    return list;
}

QString PetalLayout::Addable::id() const
{
    if (const auto* item = std::get_if<PetalItem>(&value))
        return item->id();
    return QStringLiteral("modèle:") + std::get<ActionTemplate>(value).name;
}

QList<PetalLayout::Addable> PetalLayout::addables(const QList<ActionTemplate>& templates) const
{
    QList<Addable> list;
    for (PetalAction action : allPetalActions()) {
        const PetalItem item = PetalItem::action(action);
        if (quorvane::isAvailable(action) && !isOnRosette(item))
            list.append({item});
    }
    for (const ActionTemplate& candidate : templates) {
        // Names compare as texts (canonically equivalent forms are equal; letter case counts).
        const bool made =
            std::any_of(customActions.cbegin(), customActions.cend(), [&](const CustomAction& action) {
                return text::canonicallyEqual(action.name, candidate.name);
            });
        if (!made)
            list.append({candidate});
    }
    for (const CustomAction& action : customActions) {
        const PetalItem item = PetalItem::custom(action.id);
        if (!isOnRosette(item))
            list.append({item});
    }
    return list;
}

QString PetalLayout::title(const PetalItem& item) const
{
    if (item.kind == PetalItem::Kind::action)
        return quorvane::title(item.builtIn);
    if (const auto action = customAction(item.customId))
        return action->name;
    return QCoreApplication::translate("PetalLayout", "Action supprimée");
}

std::optional<QString> PetalLayout::detail(const PetalItem& item) const
{
    if (item.kind == PetalItem::Kind::action)
        return subtitle(item.builtIn);
    if (const auto action = customAction(item.customId))
        return QCoreApplication::translate("PetalLayout", "Vers %1").arg(lastComponent(action->destination));
    return std::nullopt;
}

QString PetalLayout::unavailableReason(const PetalItem& item) const
{
    if (item.kind == PetalItem::Kind::custom) {
        const auto action = customAction(item.customId);
        if (action && action->destinationIsReachable())
            return RosacePetal::defaultUnavailableReason();
        return QCoreApplication::translate("PetalLayout", "Dossier introuvable");
    }
    if (!quorvane::isAvailable(item.builtIn))
        return QCoreApplication::translate("PetalLayout", "Arrive après la V1");
    return RosacePetal::defaultUnavailableReason();
}

bool PetalLayout::isAvailable(const PetalItem& item) const
{
    if (item.kind == PetalItem::Kind::action)
        return quorvane::isAvailable(item.builtIn);
    const auto action = customAction(item.customId);
    return action && action->destinationIsReachable();
}

PetalIcon PetalLayout::icon(const PetalItem& item) const
{
    const auto it = icons.constFind(item);
    if (it != icons.constEnd())
        return *it;
    return PetalIcon::symbol(item.defaultSymbol());
}

std::optional<PetalColor> PetalLayout::color(const PetalItem& item) const
{
    const auto it = colors.constFind(item);
    if (it != colors.constEnd())
        return *it;
    return std::nullopt;
}

bool PetalLayout::canDeleteCustomAction(const QUuid& id) const
{
    return !isOnRosette(PetalItem::custom(id)) || items.size() > petalCountRange.lower;
}

void PetalLayout::add(const PetalItem& item)
{
    if (items.size() >= petalCountRange.upper || isOnRosette(item) || !available().contains(item))
        return;
    items.append(item);
}

void PetalLayout::remove(const PetalItem& item)
{
    if (items.size() <= petalCountRange.lower)
        return;
    items.removeOne(item);
}

void PetalLayout::place(const PetalItem& item, qsizetype index)
{
    if (index < 0 || index >= items.size() || !available().contains(item))
        return;
    const qsizetype current = items.indexOf(item);
    if (current >= 0)
        items.swapItemsAt(index, current);
    else
        items[index] = item;
}

void PetalLayout::setIcon(const std::optional<PetalIcon>& icon, const PetalItem& item)
{
    if (!icon || (icon->kind == PetalIcon::Kind::symbol && icon->text == item.defaultSymbol()))
        icons.remove(item);
    else
        icons.insert(item, *icon);
}

void PetalLayout::setColor(const std::optional<PetalColor>& color, const PetalItem& item)
{
    if (color)
        colors.insert(item, *color);
    else
        colors.remove(item);
}

void PetalLayout::saveCustomAction(const CustomAction& action, const std::optional<PetalIcon>& icon)
{
    if (customAction(action.id))
        return;
    customActions.append(action);
    const PetalItem item = PetalItem::custom(action.id);
    setIcon(icon, item);
    add(item);
}

void PetalLayout::updateCustomAction(const CustomAction& action, const std::optional<PetalIcon>& icon)
{
    for (CustomAction& existing : customActions) {
        if (existing.id == action.id) {
            existing = action;
            setIcon(icon, PetalItem::custom(action.id));
            return;
        }
    }
}

void PetalLayout::deleteCustomAction(const QUuid& id)
{
    const PetalItem item = PetalItem::custom(id);
    if (!canDeleteCustomAction(id))
        return;
    items.removeAll(item);
    icons.remove(item);
    colors.remove(item);
    customActions.removeIf([&](const CustomAction& action) { return action.id == id; });
}

void PetalLayout::settleCreatedDestinations()
{
    for (CustomAction& action : customActions) {
        if (action.createsDestination && action.destinationIsFolder())
            action.createsDestination = false;
    }
}

} // namespace quorvane
