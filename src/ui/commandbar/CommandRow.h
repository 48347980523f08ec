#pragma once

#include "ui/foundation/PetalAction.h"

#include <QString>

namespace quorvane {

// One action line of the command bar's list: the action, its title and second line, and whether it
// can be chosen and launched (a disabled line is shown greyed with the reason in its second line).
struct CommandRow
{
    PetalAction action = PetalAction::byType;
    QString title;
    QString detail;
    bool isEnabled = true;

    bool operator==(const CommandRow&) const = default;
};

} // namespace quorvane
