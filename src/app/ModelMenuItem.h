#pragma once

#include "app/MenuRow.h"
#include "intelligence/controller/ModelState.h"

#include <QCoreApplication>
#include <optional>

namespace quorvane {

// The tray menu's row of the embedding model under "Ranger un dossier": its download offered, its
// progress in whole percent, its resumption after a failure, its verification. None once it is
// installed.
class ModelMenuItem
{
    Q_DECLARE_TR_FUNCTIONS(ModelMenuItem)
public:
    static std::optional<MenuRow> row(const ModelState& modelState, qint64 modelSize);
    // The fraction as a whole percentage, truncated toward zero and kept within 0…100.
    static int percent(double fraction);
};

} // namespace quorvane
