#pragma once

#include "core/CustomAction.h"
#include "ui/rosette/ActionTemplate.h"
#include "ui/rosette/PetalColor.h"
#include "ui/rosette/PetalIcon.h"
#include "ui/rosette/PetalItem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUuid>
#include <optional>
#include <variant>

namespace quorvane {

struct PetalLayoutReading;

// The user's rosette: which petals it shows in which order, the icons and colours chosen for them,
// and every custom action the user has made, on the rosette or not.
//
// Invariants, kept by every edit (an edit that would break one is refused silently and leaves the
// value unchanged) and checked when a stored layout is read:
// - the number of petals lies in petalCountRange (2 to 8);
// - no item occurs twice in items;
// - no two custom actions share an id;
// - every custom item in items names an action of customActions.
// A stored layout may break the last one: a custom action that could not be read is left out of it,
// and the petal that named it stays, shown as a deleted action, until the person takes it off.
// icons and colors may hold entries for items that are not on the rosette: a petal taken off and put
// back gets its icon and colour again. Only deleting a custom action removes its entries.
struct PetalLayout
{
    QList<PetalItem> items;              // petal 1 first
    QHash<PetalItem, PetalIcon> icons;   // an item without an entry shows its default symbol
    QHash<PetalItem, PetalColor> colors; // an item without an entry has no colour
    QList<CustomAction> customActions;   // oldest first

    struct CountRange
    {
        qsizetype lower;
        qsizetype upper;
        constexpr bool contains(qsizetype count) const { return count >= lower && count <= upper; }
    };
    static constexpr CountRange petalCountRange{2, 8};

    // The built-in layout: by category, by date, to sort, rename, duplicates, clean up; no icons, no
    // colours, no custom actions. Built once, on first use.
    static const PetalLayout& defaultLayout();
    // Petal orders that earlier built-in layouts produced; a stored layout with one of them gets the
    // items of the current built-in layout.
    static const QList<QList<PetalItem>>& formerDefaultOrders();

    // An entry of the actions editor's list of what can be added to the rosette: a built-in action or
    // an existing custom action that is not on the rosette, or a template not made yet.
    struct Addable
    {
        std::variant<PetalItem, ActionTemplate> value;

        // The item's id, or "modèle:" followed by the template's name.
        QString id() const;

        friend bool operator==(const Addable&, const Addable&) = default;
    };

    // Queries.
    bool canAdd() const { return items.size() < petalCountRange.upper; }
    bool canRemove() const { return items.size() > petalCountRange.lower; }
    std::optional<CustomAction> customAction(const QUuid& id) const;
    // The petal of `item` (0 for petal 1), none when the layout does not hold it.
    std::optional<int> petalOf(const PetalItem& item) const;
    // The nine built-in actions in declaration order, then the custom item of each custom action.
    QList<PetalItem> available() const;
    // The available built-in actions not on the rosette (in declaration order), then the templates
    // whose name no custom action bears (exact text), then the custom actions not on the rosette.
    QList<Addable> addables(const QList<ActionTemplate>& templates) const;
    QString title(const PetalItem& item) const;
    std::optional<QString> detail(const PetalItem& item) const;
    QString unavailableReason(const PetalItem& item) const;
    bool isAvailable(const PetalItem& item) const;
    PetalIcon icon(const PetalItem& item) const;
    std::optional<PetalColor> color(const PetalItem& item) const;
    bool canDeleteCustomAction(const QUuid& id) const;

    // Edits.
    void add(const PetalItem& item);
    void remove(const PetalItem& item);
    // Exchanges with the item's current slot when it is on the rosette, else replaces the petal there.
    void place(const PetalItem& item, qsizetype index);
    void setIcon(const std::optional<PetalIcon>& icon, const PetalItem& item);
    void setColor(const std::optional<PetalColor>& color, const PetalItem& item);
    void saveCustomAction(const CustomAction& action, const std::optional<PetalIcon>& icon);
    void updateCustomAction(const CustomAction& action, const std::optional<PetalIcon>& icon);
    void deleteCustomAction(const QUuid& id);
    void settleCreatedDestinations();

    // The stored form: compact UTF-8 JSON of the whole layout, the map entries in a fixed order so that
    // equal layouts give equal bytes. Writing JSON cannot fail here: a custom action's filter writes
    // finite numbers only. Whoever stores the bytes still checks that they read back.
    QByteArray encoded() const;
    // The stored bytes read: a layout that keeps the invariants, with a former built-in order
    // replaced and the custom actions that do not read left out; else why the bytes do not read.
    static PetalLayoutReading read(const QByteArray& bytes);
    // The layout of read(), or none.
    static std::optional<PetalLayout> decoded(const QByteArray& bytes);
    // The import of the older settings: the petal order ("byType,byDate,…") and the icons
    // ("byType=s:calendar;byDate=e:…"; the empty text when absent). None when the order does not
    // import; an icon entry that does not read is skipped on its own.
    static std::optional<PetalLayout> fromLegacy(const QString& order, const QString& icons);

    friend bool operator==(const PetalLayout&, const PetalLayout&) = default;

private:
    bool isOnRosette(const PetalItem& item) const { return items.contains(item); }
};

} // namespace quorvane
