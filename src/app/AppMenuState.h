#pragma once

#include "app/UndoableRun.h"
#include "intelligence/controller/ModelState.h"
#include "platform/Shortcut.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace quorvane {

// What the tray menu shows, read from the coordinator, the software updates and the models'
// controller each time the menu is made. The defaults are a menu with nothing to offer beyond its
// permanent rows.
struct AppMenuState
{
    // Whether « Ranger avec Quorvane » is installed for the user's file manager.
    bool isFinderExtensionEnabled = true;
    // The version of a found update that waits to be installed.
    std::optional<QString> waitingVersion;
    // The global keys of the rosette and of the search; none: the rows show no key.
    std::optional<platform::Shortcut> shortcut;
    std::optional<platform::Shortcut> searchShortcut;
    std::optional<UndoableRun> undoableRun;
    ModelState modelState = ModelState::installed();
    // Bytes of the model wait on the disk for its download to go on.
    bool isModelPartlyDownloaded = false;
    ModelState packState = ModelState::missing();
    qint64 modelSize = 0; // the embedding model's bytes
    // Whether this processor can run the models: their downloads are offered only then.
    bool canRunModels = true;
    qint64 packSize = 0; // the understanding pack's bytes
};

} // namespace quorvane
