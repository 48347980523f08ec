#include "app/RunSymbol.h"

#include "ui/foundation/PetalAction.h"

namespace quorvane {

namespace {

QString symbolOf(PetalAction action)
{
    switch (action) {
    case PetalAction::byType:
        return QStringLiteral("square.grid.2x2");
    case PetalAction::byDate:
        return QStringLiteral("calendar");
    case PetalAction::toSort:
        return QStringLiteral("clock");
    case PetalAction::bySubject:
        return QStringLiteral("square.3.layers.3d");
    case PetalAction::usual:
        return QStringLiteral("tray.and.arrow.down");
    case PetalAction::duplicates:
        return QStringLiteral("square.on.square");
    case PetalAction::cleanUp:
        return QStringLiteral("trash");
    case PetalAction::rename:
        return QStringLiteral("pencil");
    case PetalAction::extensions:
        return QStringLiteral("puzzlepiece.extension");
    }
    return QStringLiteral("tray");
}

} // namespace

QString symbolName(const std::optional<QString>& runTitle)
{
    if (runTitle) {
        for (PetalAction action : allPetalActions()) {
            if (title(action) == *runTitle)
                return symbolOf(action);
        }
    }
    return QStringLiteral("tray");
}

} // namespace quorvane
