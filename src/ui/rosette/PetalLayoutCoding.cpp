// The stored form of the petal layout: its JSON, the checks made when it is read back, and the import
// of the older plain-text settings.

#include "core/JsonDecoding.h"
#include "ui/rosette/Characters.h"
#include "ui/rosette/PetalLayout.h"
#include "ui/rosette/PetalLayoutReading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>

namespace quorvane {

namespace {

const QString itemsKey = QStringLiteral("items");
const QString iconsKey = QStringLiteral("icons");
const QString colorsKey = QStringLiteral("colors");
const QString customActionsKey = QStringLiteral("customActions");

// The map entries ordered by item id, so that equal layouts encode to equal bytes.
template <typename Value>
QList<PetalItem> sortedKeys(const QHash<PetalItem, Value>& map)
{
    QList<PetalItem> keys = map.keys();
    std::sort(keys.begin(), keys.end(), [](const PetalItem& a, const PetalItem& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.id() < b.id();
    });
    return keys;
}

QJsonArray requiredArray(const QJsonObject& object, const QString& key)
{
    return json::array(json::field(object, key, QString()), key);
}

void expectPairs(const QJsonArray& array, const QString& key)
{
    if (array.size() % 2 != 0)
        throw DecodingError::oddLengthPairs(key);
}

// The structure alone. A custom action that does not read, or repeats the id of an earlier one, is
// left out and said in `leftOut`; anything else that does not read throws DecodingError.
PetalLayout decodedStructure(const QJsonObject& root, QStringList& leftOut)
{
    PetalLayout layout;
    const QJsonArray items = requiredArray(root, itemsKey);
    for (qsizetype i = 0; i < items.size(); ++i)
        layout.items.append(PetalItem::fromJson(json::objectAt(items, i, itemsKey),
                                                joinedCodingPath(itemsKey, QString::number(i))));

    const QJsonArray icons = requiredArray(root, iconsKey);
    expectPairs(icons, iconsKey);
    for (qsizetype i = 0; i < icons.size(); i += 2) {
        const PetalItem item = PetalItem::fromJson(json::objectAt(icons, i, iconsKey),
                                                   joinedCodingPath(iconsKey, QString::number(i)));
        layout.icons.insert(item, PetalIcon::fromJson(json::objectAt(icons, i + 1, iconsKey),
                                                      joinedCodingPath(iconsKey, QString::number(i + 1))));
    }

    if (const auto colorsValue = json::optionalField(root, colorsKey)) {
        const QJsonArray colors = json::array(*colorsValue, colorsKey);
        expectPairs(colors, colorsKey);
        for (qsizetype i = 0; i < colors.size(); i += 2) {
            const PetalItem item = PetalItem::fromJson(json::objectAt(colors, i, colorsKey),
                                                       joinedCodingPath(colorsKey, QString::number(i)));
            const QString namePath = joinedCodingPath(colorsKey, QString::number(i + 1));
            const QString name = json::string(colors.at(i + 1), namePath);
            const auto color = petalColorFromRawValue(name);
            if (!color)
                throw DecodingError::unknownCase(QStringLiteral("PetalColor"), name, namePath);
            layout.colors.insert(item, *color);
        }
    }

    const QJsonArray actions = requiredArray(root, customActionsKey);
    QSet<QUuid> actionIds;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QString path = joinedCodingPath(customActionsKey, QString::number(i));
        try {
            const CustomAction action = CustomAction::fromJson(actions.at(i), path);
            if (actionIds.contains(action.id)) {
                leftOut.append(QStringLiteral("%1: the id %2 is an earlier action's.")
                                   .arg(path, action.id.toString(QUuid::WithoutBraces)));
                continue;
            }
            actionIds.insert(action.id);
            layout.customActions.append(action);
        } catch (const DecodingError& error) {
            leftOut.append(QStringLiteral("%1: %2").arg(error.codingPath, error.description()));
        }
    }
    return layout;
}

// The checks of the petals; none when they hold. A custom item whose action is not in the layout is
// kept: it shows as a deleted action until the person takes it off.
std::optional<QString> brokenInvariant(const PetalLayout& layout)
{
    if (!PetalLayout::petalCountRange.contains(layout.items.size()))
        return QStringLiteral("%1 petals.").arg(layout.items.size());
    QSet<PetalItem> seenItems;
    for (const PetalItem& item : layout.items) {
        if (seenItems.contains(item))
            return QStringLiteral("The petal %1 is there twice.").arg(item.id());
        seenItems.insert(item);
    }
    return std::nullopt;
}

void replaceFormerDefaultOrder(QList<PetalItem>& items)
{
    if (PetalLayout::formerDefaultOrders().contains(items))
        items = PetalLayout::defaultLayout().items;
}

// Cuts an older icon entry at its first "=" that ends a non-empty piece; the rest, further "="
// included, is the second piece. A "=" that would end an empty piece is dropped. Gives fewer than two
// pieces when no such cut leaves a non-empty rest.
QStringList cutAtEquals(const QString& entry)
{
    QStringList pieces;
    QString piece;
    const QStringList chars = characters(entry);
    qsizetype i = 0;
    for (; i < chars.size(); ++i) {
        if (chars.at(i) == QStringLiteral("=")) {
            if (piece.isEmpty())
                continue;
            pieces.append(piece);
            ++i;
            break;
        }
        piece += chars.at(i);
    }
    if (pieces.isEmpty()) {
        if (!piece.isEmpty())
            pieces.append(piece);
        return pieces;
    }
    const QString rest = chars.mid(i).join(QString());
    if (!rest.isEmpty())
        pieces.append(rest);
    return pieces;
}

} // namespace

QByteArray PetalLayout::encoded() const
{
    QJsonArray itemArray;
    for (const PetalItem& item : items)
        itemArray.append(item.toJson());
    QJsonArray iconArray;
    for (const PetalItem& item : sortedKeys(icons)) {
        iconArray.append(item.toJson());
        iconArray.append(icons.value(item).toJson());
    }
    QJsonArray colorArray;
    for (const PetalItem& item : sortedKeys(colors)) {
        colorArray.append(item.toJson());
        colorArray.append(rawValue(colors.value(item)));
    }
    QJsonArray actionArray;
    for (const CustomAction& action : customActions)
        actionArray.append(action.toJson());
    const QJsonObject root{{itemsKey, itemArray},
                           {iconsKey, iconArray},
                           {colorsKey, colorArray},
                           {customActionsKey, actionArray}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

PetalLayoutReading PetalLayout::read(const QByteArray& bytes)
{
    PetalLayoutReading reading;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        reading.unreadable = QStringLiteral("Not JSON: %1 at %2.").arg(error.errorString()).arg(error.offset);
        return reading;
    }
    if (!document.isObject()) {
        reading.unreadable = QStringLiteral("Not a JSON object.");
        return reading;
    }
    PetalLayout layout;
    try {
        layout = decodedStructure(document.object(), reading.leftOutActions);
    } catch (const DecodingError& decoding) {
        reading.unreadable = QStringLiteral("%1: %2").arg(decoding.codingPath, decoding.description());
        reading.leftOutActions.clear();
        return reading;
    }
    if (const auto broken = brokenInvariant(layout)) {
        reading.unreadable = *broken;
        reading.leftOutActions.clear();
        return reading;
    }
    replaceFormerDefaultOrder(layout.items);
    reading.layout = layout;
    return reading;
}

std::optional<PetalLayout> PetalLayout::decoded(const QByteArray& bytes)
{
    return read(bytes).layout;
}

std::optional<PetalLayout> PetalLayout::fromLegacy(const QString& order, const QString& iconText)
{
    PetalLayout layout;
    for (const QString& piece : splitAtCharacter(order, QLatin1Char(','), true)) {
        const auto action = petalActionFromRawValue(piece);
        if (!action)
            return std::nullopt;
        const PetalItem item = PetalItem::action(*action);
        if (layout.items.contains(item))
            return std::nullopt;
        layout.items.append(item);
    }
    if (!petalCountRange.contains(layout.items.size()))
        return std::nullopt;

    for (const QString& entry : splitAtCharacter(iconText, QLatin1Char(';'), false)) {
        const QStringList pieces = cutAtEquals(entry);
        if (pieces.size() != 2)
            continue;
        const auto action = petalActionFromRawValue(pieces.at(0));
        if (!action)
            continue;
        const auto icon = PetalIcon::fromLegacyValue(pieces.at(1));
        if (!icon)
            continue;
        layout.icons.insert(PetalItem::action(*action), *icon);
    }
    replaceFormerDefaultOrder(layout.items);
    return layout;
}

} // namespace quorvane
