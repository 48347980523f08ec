#pragma once

#include "app/MenuRow.h"
#include "intelligence/controller/ModelState.h"

#include <QCoreApplication>
#include <optional>

namespace quorvane {

// The tray menu's row of the embedding model under "Ranger un dossier": its download offered (or
// resumed, when bytes of it wait on the disk), its progress in whole percent, trying again after a
// failure (resuming where the download goes on from the bytes received), its verification. None
// once it is installed.
class ModelMenuItem
{
    Q_DECLARE_TR_FUNCTIONS(ModelMenuItem)
public:
    static std::optional<MenuRow> row(const ModelState& modelState, qint64 modelSize,
                                      bool isPartlyDownloaded);
    // The fraction as a whole percentage, truncated toward zero and kept within 0…100.
    static int percent(double fraction);

private:
    static QString resume();
};

} // namespace quorvane
