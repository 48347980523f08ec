#pragma once

#include "ui/rosette/PetalLayout.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane {

// What the stored bytes of a layout gave. A custom action that does not read, or that repeats the id
// of an earlier one, is left out on its own: the person's other actions and the rest of the layout
// stay, and a petal that named it shows as a deleted action. Anything else that does not read makes
// the whole layout unreadable.
struct PetalLayoutReading
{
    std::optional<PetalLayout> layout; // none: the bytes do not read as a layout at all
    QString unreadable;                // why, when there is no layout (for the log)
    QStringList leftOutActions;        // why each custom action left out was, in stored order (for the log)

    // The bytes read as a layout with nothing left out.
    bool isWhole() const { return layout && leftOutActions.isEmpty(); }

    friend bool operator==(const PetalLayoutReading&, const PetalLayoutReading&) = default;
};

} // namespace quorvane
