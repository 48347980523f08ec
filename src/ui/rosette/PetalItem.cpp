#include "ui/rosette/PetalItem.h"

#include "core/JsonDecoding.h"

namespace quorvane {

PetalItem PetalItem::action(PetalAction action)
{
    PetalItem item;
    item.kind = Kind::action;
    item.builtIn = action;
    return item;
}

PetalItem PetalItem::custom(const QUuid& id)
{
    PetalItem item;
    item.kind = Kind::custom;
    item.customId = id;
    return item;
}

QString PetalItem::id() const
{
    return kind == Kind::action ? rawValue(builtIn) : uuidText(customId);
}

QString PetalItem::defaultSymbol() const
{
    return kind == Kind::action ? symbol(builtIn) : QStringLiteral("folder");
}

std::optional<PetalAction> PetalItem::builtInAction() const
{
    if (kind == Kind::action)
        return builtIn;
    return std::nullopt;
}

std::optional<QUuid> PetalItem::customActionId() const
{
    if (kind == Kind::custom)
        return customId;
    return std::nullopt;
}

QJsonObject PetalItem::toJson() const
{
    if (kind == Kind::action)
        return json::casePayload(QStringLiteral("action"), rawValue(builtIn));
    return json::casePayload(QStringLiteral("custom"), uuidText(customId));
}

PetalItem PetalItem::fromJson(const QJsonObject& object, const QString& codingPath)
{
    const json::CaseText found =
        json::caseText(object, {QStringLiteral("action"), QStringLiteral("custom")}, codingPath);
    if (found.caseIndex == 0) {
        const auto action = petalActionFromRawValue(found.text);
        if (!action)
            throw DecodingError::unknownCase(QStringLiteral("PetalAction"), found.text, found.path);
        return PetalItem::action(*action);
    }
    const auto id = uuidFromText(found.text);
    if (!id)
        throw DecodingError::invalidUuid(found.path);
    return PetalItem::custom(*id);
}

size_t qHash(const PetalItem& item, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, static_cast<int>(item.kind));
    return item.kind == PetalItem::Kind::action ? combine(seed, item.builtIn) : combine(seed, item.customId);
}

} // namespace quorvane
