#pragma once

#include <QList>
#include <QStringList>

namespace quorvane {

// The indexes of the names in the order a file manager lists them: runs of digits compared by their
// value ("slide2" before "slide10"), letter case ignored, letters in the current locale's order (the
// English one under the C locale). Names that compare equal keep their order.
QList<qsizetype> naturalOrder(const QStringList& names);

} // namespace quorvane
