#pragma once

#include "core/Path.h"
#include "platform/FileManagerIntegration.h"
#include "ui/commandbar/PhraseVectors.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <stop_token>

class QSettings;

namespace quorvane {

namespace platform {
class ActiveWindowWatcher;
class Announcer;
class Clock;
class Connectivity;
class FileManagerSelection;
class FileIndex;
class FileManagerWindows;
class FileRevealer;
class TemporaryKeys;
class GlobalKeys;
class KeyboardLayout;
class PanelWindows;
class WindowTranslucency;
} // namespace platform
class MainWindowModel;
class QuickLookPreview;
class Intelligence;
class Statistics;

// The platform services the coordinator works with, chosen once at start and handed in; tests
// hand fakes. The coordinator owns none of them.
struct ShellBackends
{
    platform::Announcer* announcer = nullptr;
    platform::Connectivity* connectivity = nullptr;
    QSettings* settings = nullptr; // the user defaults: "rosace", the hot keys, …
    // Where the journal lives ("journal.sqlite" in the application's folder); empty when that
    // folder could not be found or made.
    QString journalPath;
    platform::Clock* clock = nullptr; // the timers' clock; none: the system's
    Statistics* statistics = nullptr; // usage statistics; none: nothing is reported
    // Whether LibreOffice is installed; unset: looked up on the PATH.
    std::function<bool()> canConvertDocuments;
    // Ctrl+Z and Escape of the toasts; none: held on the global keys below.
    platform::TemporaryKeys* temporaryKeys = nullptr;
    // Global hot keys (none: no global key at all), the keyboard layout they are found in, and who
    // says that another application became active (none: nobody says).
    platform::GlobalKeys* globalKeys = nullptr;
    const platform::KeyboardLayout* keyboardLayout = nullptr;
    platform::ActiveWindowWatcher* activeWindows = nullptr;
    // What the file manager shows; none: the rosette says how to hand files over.
    platform::FileManagerSelection* fileManagerSelection = nullptr;
    // The file manager's windows; none: never in front, and folders are not shown in it.
    platform::FileManagerWindows* fileManagerWindows = nullptr;
    // Whether the desktop blends the panels' transparent pixels; none: it always does.
    platform::WindowTranslucency* translucency = nullptr;
    // What the desktop is told about the panels, and how they take the keyboard from the window the
    // user typed in; none: they ask Qt for it, and the desktop is told nothing.
    platform::PanelWindows* panelWindows = nullptr;
    // The context action « Ranger avec Quorvane » and the user's file manager it is installed for;
    // none: the action counts as enabled.
    const platform::FileManagerIntegration* fileManagerIntegration = nullptr;
    std::optional<platform::FileManagerIntegration::FileManager> fileManager;
    // Where the file searches of the command bar and the search window gather their candidates
    // (Tracker's index, or the folders walked); none: nothing is ever found.
    const platform::FileIndex* fileIndex = nullptr;
    // Shows found files selected in the file manager; none: they are not shown.
    platform::FileRevealer* fileRevealer = nullptr;
    // The embedding model's services: the command bar's phrase vectors (none without the model) and
    // the found files reordered by meaning (none without the model or when it fails; the stop token
    // ends the work). Unset: no model.
    std::function<std::optional<PhraseVectors>()> phraseVectors;
    std::function<QFuture<std::optional<QList<Path>>>(const QList<Path>& files, const QString& query,
                                                      std::stop_token stop)>
        rankFiles;
    // The main window, to which a search saved as a petal goes as a draft; none: the process-wide
    // one.
    MainWindowModel* mainWindow = nullptr;
    // Draws Quick Look's content; none: the application's own preview view.
    QuickLookPreview* quickLook = nullptr;
    // The models' controller of the usual folders and the renaming; none: the application's.
    Intelligence* intelligence = nullptr;
};

} // namespace quorvane
