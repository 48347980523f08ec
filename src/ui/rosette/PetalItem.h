#pragma once

#include "core/UuidText.h"
#include "ui/foundation/PetalAction.h"

#include <QJsonObject>
#include <QUuid>
#include <optional>

namespace quorvane {

// One petal: a built-in action, or a custom action named by its id. A custom item whose action the
// layout no longer holds is still a valid value (the layout shows it as deleted).
struct PetalItem
{
    // Declared in this order; the order is part of hashing.
    enum class Kind
    {
        action,
        custom
    };

    Kind kind = Kind::action;
    PetalAction builtIn = PetalAction::byType; // meaningful for action only
    QUuid customId;                            // meaningful for custom only

    static PetalItem action(PetalAction action);
    static PetalItem custom(const QUuid& id);

    // The action's raw value, or the custom action's id in upper-case canonical text (36 characters).
    // Also the payload of a petal dragged in the actions editor.
    QString id() const;
    // The action's symbol; "folder" for every custom item.
    QString defaultSymbol() const;
    std::optional<PetalAction> builtInAction() const;
    std::optional<QUuid> customActionId() const;

    // {"action":{"_0":"byType"}} or {"custom":{"_0":"<UUID>"}}.
    QJsonObject toJson() const;
    // Throws DecodingError: neither or both keys, an unknown raw value, a malformed UUID.
    static PetalItem fromJson(const QJsonObject& object, const QString& codingPath = {});

    friend bool operator==(const PetalItem& a, const PetalItem& b)
    {
        if (a.kind != b.kind)
            return false;
        return a.kind == Kind::action ? a.builtIn == b.builtIn : a.customId == b.customId;
    }
};

// Combines the case (0 action, 1 custom) with the payload.
size_t qHash(const PetalItem& item, size_t seed = 0);

} // namespace quorvane
