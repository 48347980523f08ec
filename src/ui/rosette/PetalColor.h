#pragma once

#include "ui/foundation/ColorToken.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace quorvane {

// One of the eight colours a petal can wear, in the order of the colour menus. A petal without a
// colour is not a case: it is the absence of a colour. The raw value of each case is its name.
enum class PetalColor
{
    lagoon,
    blue,
    violet,
    pink,
    red,
    orange,
    yellow,
    green,
};

// The eight colours in declaration order.
const QList<PetalColor>& allPetalColors();

QString rawValue(PetalColor color);
// The case whose raw value is exactly this text, or none.
std::optional<PetalColor> petalColorFromRawValue(const QString& raw);

// The colour's French name, localized at each read.
QString title(PetalColor color);

// The three shades, each a colour token. The lagoon colour wears the application's accent shades, so
// a highlighted lagoon petal looks like a highlighted petal without a colour.
// Fills a highlighted petal or sub-petal that has a colour; the colour's swatch in colour menus.
const ColorToken& highlightColor(PetalColor color);
// The translucent resting tint of a petal that has a colour.
const ColorToken& tintColor(PetalColor color);
// The symbol and digit of a petal that has a colour and is not highlighted.
const ColorToken& foregroundColor(PetalColor color);

// Hashes the raw value text.
size_t qHash(PetalColor color, size_t seed = 0);

} // namespace quorvane
