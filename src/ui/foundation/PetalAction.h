#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace quorvane {

// The built-in tidying actions a petal can hold. Declared in this order, which is the order of
// allPetalActions() and of every list built from it. The raw value of each case is its name.
enum class PetalAction
{
    byType,
    byDate,
    toSort,
    bySubject,
    usual,
    duplicates,
    cleanUp,
    rename,
    extensions,
};

// The nine actions in declaration order.
const QList<PetalAction>& allPetalActions();

QString rawValue(PetalAction action);
// The case whose raw value is exactly this text (letter case and spaces count), or none.
std::optional<PetalAction> petalActionFromRawValue(const QString& raw);

// The petal's first line, localized at each read.
QString title(PetalAction action);
// The petal's second line, localized at each read.
QString subtitle(PetalAction action);
// The name of the action's default symbol.
QString symbol(PetalAction action);
// False for the two actions that arrive after the first version (bySubject, usual): they can sit on a
// rosette, drawn greyed, but are never offered for adding.
bool isAvailable(PetalAction action);

// Hashes the raw value text.
size_t qHash(PetalAction action, size_t seed = 0);

} // namespace quorvane
