#pragma once

#include "ui/foundation/ModelProgress.h"

#include <QStringList>
#include <QUrl>
#include <functional>

class QObject;
class QSettings;

namespace quorvane {

namespace platform {
class LoginItem;
}
class ShortcutRoles;
class Updates;
class UsageStatistics;

// What the General tab binds its view to, handed in by whoever builds the main window.
struct GeneralServices
{
    ShortcutRoles* shortcuts = nullptr;       // the two global keys (required)
    platform::LoginItem* loginItem = nullptr; // launch at login (required)
    QSettings* settings = nullptr; // the language override and "general.showsAdvanced"; none: not kept
    UsageStatistics* statistics = nullptr; // the two consents; none: both on, kept by the tab only
    Updates* updates = nullptr;            // none: no update check
    // Starts the program again once this process has ended and asks it to quit; none: nothing.
    std::function<void()> relaunch;
    // Opens a web page in the browser; none: the desktop's handler for the address.
    std::function<void(const QUrl&)> openUrl;
    // The photos-and-sounds option: its state and size, and the means to download and remove it.
    std::function<ModelProgress()> packState;
    std::function<qint64()> packSize;
    std::function<void()> downloadPack;
    std::function<void()> removePack;
    // Calls `changed` in `context` whenever the option's state moves; none: it never does.
    std::function<void(QObject* context, std::function<void()> changed)> watchPack;
    // The instruction sets this processor lacks for the models to run; none: it lacks none.
    std::function<QStringList()> missingInstructions;
    // The interface language of this process; none: the one installed.
    QString runningLanguage;
};

} // namespace quorvane
