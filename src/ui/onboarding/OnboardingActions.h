#pragma once

#include "platform/Shortcut.h"
#include "ui/onboarding/FolderChoice.h"

#include <QFuture>
#include <functional>

namespace quorvane {

// The callbacks through which the pages of the first-run window ask the application to act; the
// outcome of each arrives as a new status. Called on the main thread. Copies share the callbacks.
struct OnboardingActions
{
    // Look for the user's file manager again; the outcome arrives as a new `automation`.
    std::function<void()> requestAutomation = [] {};
    // Open the desktop's settings of default applications, where the file manager is chosen.
    std::function<void()> openAutomationSettings = [] {};
    // Let the user add usual folders; the new count arrives as `destinationCount`. No page calls it.
    std::function<void()> addDestinations = [] {};
    // Install « Ranger avec Quorvane » for the user's file manager; the result arrives as
    // `isFinderExtensionEnabled`.
    std::function<void()> openExtensionSettings = [] {};
    std::function<void()> downloadModel = [] {};
    // Start, resume or retry the pack's download.
    std::function<void()> downloadPack = [] {};
    // Make it the rosette's global key; the outcome arrives as `shortcut` and `shortcutError`.
    std::function<void(const platform::Shortcut&)> setShortcut = [](const platform::Shortcut&) {};
    // True while a shortcut recorder listens (the global keys are then released), false after.
    std::function<void(bool)> setShortcutRecording = [](bool) {};
    // Let the user pick a folder and open the rosette on it; the future says how it ended.
    std::function<QFuture<FolderChoice>()> chooseFolder;
    std::function<void(bool)> setLaunchAtLogin = [](bool) {};
    // Where the desktop approves launch at login (nothing to approve on this desktop).
    std::function<void()> openLoginItemsSettings = [] {};
    // Close the first-run window.
    std::function<void()> close = [] {};
};

} // namespace quorvane
