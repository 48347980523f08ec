#pragma once

#include "app/MenuRow.h"
#include "intelligence/controller/ModelState.h"

#include <QCoreApplication>
#include <optional>

namespace quorvane {

// The row at the top of the tray menu that follows the understanding pack's download: its
// progress, trying again after a failure (resuming where the download goes on from the bytes
// received), its verification. None while the pack is missing or installed.
class PackMenuItem
{
    Q_DECLARE_TR_FUNCTIONS(PackMenuItem)
public:
    static std::optional<MenuRow> row(const ModelState& packState, qint64 packSize);
};

} // namespace quorvane
