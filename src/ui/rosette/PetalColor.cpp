/*
 * Keeps the raw value, title and three shades of each petal colour in one table. Lookups by colour
 * index the table directly, while the list of colours and the search by raw value walk through it,
 * so a colour's data is changed in one place.
 */
#include "ui/rosette/PetalColor.h"

#include "ui/foundation/Tokens.h"

#include <QCoreApplication>

namespace quorvane {

namespace {

// The shades are references to the tokens, not copies, so the accessors can hand them out by
// reference.
struct ColorRow
{
    PetalColor color;
    const char* raw;
    const char* title;
    const ColorToken& highlight;
    const ColorToken& tint;
    const ColorToken& foreground;
};

// The rows must follow the declaration order of PetalColor, since the enum value is the index:
// violet is 2 and must be the third row. QT_TRANSLATE_NOOP only marks a title for translation; the
// lookup happens in title().
const ColorRow rows[] = {
    {PetalColor::lagoon, "lagoon", QT_TRANSLATE_NOOP("PetalColor", "Lagon"), Tokens::accent,
     Tokens::accentTint, Tokens::iconAccent},
    {PetalColor::blue, "blue", QT_TRANSLATE_NOOP("PetalColor", "Bleu"), Tokens::petalBlueHighlight,
     Tokens::petalBlueTint, Tokens::petalBlueForeground},
    {PetalColor::violet, "violet", QT_TRANSLATE_NOOP("PetalColor", "Violet"), Tokens::petalVioletHighlight,
     Tokens::petalVioletTint, Tokens::petalVioletForeground},
    {PetalColor::pink, "pink", QT_TRANSLATE_NOOP("PetalColor", "Rose"), Tokens::petalPinkHighlight,
     Tokens::petalPinkTint, Tokens::petalPinkForeground},
    {PetalColor::red, "red", QT_TRANSLATE_NOOP("PetalColor", "Rouge"), Tokens::petalRedHighlight,
     Tokens::petalRedTint, Tokens::petalRedForeground},
    {PetalColor::orange, "orange", QT_TRANSLATE_NOOP("PetalColor", "Orange"), Tokens::petalOrangeHighlight,
     Tokens::petalOrangeTint, Tokens::petalOrangeForeground},
    {PetalColor::yellow, "yellow", QT_TRANSLATE_NOOP("PetalColor", "Jaune"), Tokens::petalYellowHighlight,
     Tokens::petalYellowTint, Tokens::petalYellowForeground},
    {PetalColor::green, "green", QT_TRANSLATE_NOOP("PetalColor", "Vert"), Tokens::petalGreenHighlight,
     Tokens::petalGreenTint, Tokens::petalGreenForeground},
};

const ColorRow& row(PetalColor color)
{
    // There is no range check, so a new case needs its row here too; otherwise the read goes past
    // the end of the table.
    return rows[static_cast<int>(color)];
}

} // namespace

const QList<PetalColor>& allPetalColors()
{
    static const QList<PetalColor> all = [] {
        QList<PetalColor> list;
        for (const ColorRow& r : rows)
            list.append(r.color);
        return list;
    }();
    return all;
}

QString rawValue(PetalColor color)
{
    return QLatin1String(row(color).raw);
}

std::optional<PetalColor> petalColorFromRawValue(const QString& raw)
{
    // The comparison is exact, case included: "blue" is found, "Blue" gives none.
    for (const ColorRow& r : rows) {
        if (raw == QLatin1String(r.raw))
            return r.color;
    }
    return std::nullopt;
}

QString title(PetalColor color)
{
    return QCoreApplication::translate("PetalColor", row(color).title);
}

const ColorToken& highlightColor(PetalColor color)
{
    return row(color).highlight;
}

const ColorToken& tintColor(PetalColor color)
{
    return row(color).tint;
}

const ColorToken& foregroundColor(PetalColor color)
{
    return row(color).foreground;
}

size_t qHash(PetalColor color, size_t seed)
{
    // The inner call is the QString overload of qHash, so this does not call itself.
    return qHash(rawValue(color), seed);
}

} // namespace quorvane
