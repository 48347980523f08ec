#pragma once

#include "platform/Shortcut.h"
#include "ui/foundation/AutomationAccess.h"
#include "ui/foundation/LaunchAtLogin.h"
#include "ui/foundation/ModelProgress.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace quorvane {

// Everything the pages of the first-run window show, as one snapshot that the application rebuilds
// whenever one of its sources changes. The view never writes it: it calls an action and waits for
// the next snapshot.
struct OnboardingStatus
{
    // Whether the user's file manager is known (granted) or not found (finderUnavailable).
    AutomationAccess automation = AutomationAccess::notAsked;
    int destinationCount = 0; // usual folders stored; no page shows it
    // Whether « Ranger avec Quorvane » is installed for the user's file manager.
    bool isFinderExtensionEnabled = false;
    bool couldNotInstallExtension = false; // the last installation of it failed
    // Whether the rosette's key reads the folder open in the user's file manager (a file manager
    // that publishes it); otherwise the rosette opens on a folder chosen by hand.
    bool keyReadsFileManagerFolder = true;
    // What makes the running file manager show « Ranger avec Quorvane » once installed: none when
    // it shows it at once; else the command that quits it, to open it again.
    std::optional<QString> quitToShowAction;
    ModelProgress model;  // the embedding model on this computer
    qint64 modelSize = 0; // its download size, in bytes
    ModelProgress pack;   // the understanding pack, shown as "Quorvane AI"
    qint64 packSize = 0;  // its download size, in bytes
    // The instruction sets the models need that this processor lacks: none is downloaded then.
    QStringList missingInstructions;
    LaunchAtLogin launchAtLogin = LaunchAtLogin::off;
    bool couldNotChangeLaunchAtLogin = false; // the last change of launch at login failed
    platform::Shortcut shortcut;              // the rosette's global key
    // Why the rosette's key is not the one the user chose; none when it is.
    std::optional<QString> shortcutError;
    platform::Shortcut searchShortcut; // the file search's global key

    friend bool operator==(const OnboardingStatus&, const OnboardingStatus&) = default;
};

} // namespace quorvane
