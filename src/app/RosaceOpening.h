#pragma once

#include "platform/FileManagerSelection.h"
#include "platform/network/InstanceRequest.h"
#include "statistics/RosaceSource.h"
#include "ui/rosette/RosaceModel.h"

#include <QCoreApplication>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>

namespace quorvane {

class Coordinator;
class FloatingPanel;
class Statistics;

namespace platform {
class FileManagerWindows;
}

// Every tidy begins here: the rosette opened on a set of files. The toggle of the rosette's key,
// the reset that every opening performs, the rosette placed around the pointer (or a given point),
// the reading of what the file manager shows and the sentences of its failures, the opening on a
// folder (the tray's folders, the folder picker, the onboarding) and the selection shown with its
// petals enabled, from where the planning of every petal starts. Main thread.
class RosaceOpening final : public QObject
{
    Q_OBJECT
public:
    // `selection` and `windows` may be null: no reading can then be made (the rosette says how to
    // hand files over), and the file manager never counts as in front.
    RosaceOpening(Coordinator& coordinator, platform::FileManagerSelection* selection,
                  platform::FileManagerWindows* windows, Statistics* statistics);

    void toggle();
    void readSelection();
    void place(bool replayEntrance);
    // The part of every reset that found files share: the work for the former selection stops,
    // its outcomes go, the choices and the status line are cleared and every petal is disabled.
    void resetPetals();
    // `unreadable`: the files chosen beside the reading's whose paths are not UTF-8 (the system's
    // bytes); a folder's such entries are read with it.
    void showSelection(const platform::FileManagerSelection::Reading& reading,
                       const QList<QByteArray>& unreadable = {});
    bool openRosace(const QString& folder, const QPoint& at, RosaceSource source);
    void openRosace(const QString& folder);
    void chooseFolderToTidy();
    // A selection link from our context action: busy, the busy toast; a link refused by the parser,
    // a folder that does not exist or is not an allowed place, or a panel of the rosette's family
    // on screen, a toast that says why (the panel stays as it was, with the keyboard); otherwise the
    // rosette opens on it at the pointer. A selection that would be refused for itself says so over
    // a panel too, which closing the panel would not mend. Places are decided on resolved paths
    // (links followed): the folder's own, and for a file its folder's followed by its name, which
    // is what the plan then acts on. Files that do not exist (a link that leads nowhere is there)
    // or lie outside the allowed places are left out, and a toast says which and why (LeftOut);
    // with nothing left, nothing opens and the toast says why. Beside a link of files, `unreadable`
    // are the files handed over whose paths are not UTF-8 (the system's bytes), decided on the same
    // way and listed beside the selection.
    void handleLink(const QString& link, const QList<QByteArray>& unreadable = {});
    // Paths handed over by `quorvane PATH…`: one folder as a folder link, else the files' link, with
    // the unreadable ones beside it. "/", which no link carries, lies in no allowed place: alone it
    // is refused as such, among files it is left out with the others outside. Unreadable ones alone
    // are decided on as the files of a link.
    void receivePaths(const QStringList& paths, const QList<QByteArray>& unreadable = {});
    // A selection that cannot be opened: the reason in a toast (the busy toast while busy).
    void refuse(const QString& reason);
    // Where a path lies for a hand-over: strictly inside the home folder or a folder of removable
    // media (/media/<user>, /run/media/<user>, /mnt), which a link may open the rosette on; the home
    // folder itself; one of those folders of media itself; or elsewhere. Compares the text: give
    // resolved paths.
    enum class Place
    {
        allowed,
        home,
        mediaFolder,
        elsewhere
    };
    static Place placeOf(const QString& path, const QString& home, const QString& user);
    static bool isFolderPlace(const QString& folder, const QString& home, const QString& user)
    {
        return placeOf(folder, home, user) == Place::allowed;
    }
    // The path with its folder resolved (links followed, "." and ".." gone) and its own name kept;
    // for a folder, the folder resolved. As given when its folder does not exist.
    static QString resolvedPlace(const QString& path, bool isFolder);
    // The same for a file's path as the system's bytes.
    static QByteArray resolvedPlace(const QByteArray& file);
    // The toast of a selection the command line refused.
    static QString refusalText(platform::InstanceRequest::Refusal refusal);
    // What a hand-over of files leaves out, by the reason that is true of it: the home folder
    // itself, folders of removable media themselves (resolved), items outside the allowed places,
    // and items that do not exist (as handed over).
    struct LeftOut
    {
        bool home = false;
        QStringList mediaFolders;
        int elsewhere = 0;
        QStringList missing;

        bool isEmpty() const
        {
            return !home && mediaFolders.isEmpty() && elsewhere == 0 && missing.isEmpty();
        }
        friend bool operator==(const LeftOut&, const LeftOut&) = default;
    };
    // The toast beside the files opened: each kind left out with its reason.
    static QString leftOutText(const LeftOut& leftOut);
    // The toast of a hand-over of files of which nothing is opened, all of it left out: the
    // refusal of that one kind, or each kind with its reason.
    static QString nothingOpenedText(const LeftOut& leftOut);
    // The toast of files none of which has a path in UTF-8 (absolute paths, the system's bytes):
    // what is unreadable, the file's own name, the folder's own name or a folder on the path, when
    // it is the same for all of them. Reads whether a path is a folder.
    static QString unreadableRefusalText(const QList<QByteArray>& paths);
    // Runs `prepare`, which asks the file manager to show something, then `action` once the window
    // the file manager opens for it has the keyboard, or after a second, whichever comes first. A
    // window of the file manager already in front is not that window: the new one takes the
    // keyboard as it comes.
    void whenFileManagerActive(const std::function<void()>& prepare, std::function<void()> action);
    // The desktop says the keyboard left `panel`, the panel of ours that had it (none: none is on
    // screen), for another application. When it went to a window the file manager opened since it
    // was last asked to show something (within `fileManagerWindowLimit`), as that window first
    // comes, that is no loss: the panel takes the keyboard back (one shown as that window came
    // asks for it already), and true is answered, also while it is on its way back. The same
    // window taking the keyboard later (a click in it) is a loss.
    // A loss that Qt told of first (`panelLostKeyboard`) is settled by this news.
    bool keepsKeyboardFromFileManager(FloatingPanel* panel);
    // Qt says `panel` lost the keyboard to no window of ours; `lost` closes it. Qt may tell of it
    // before the desktop names the window that took it: while a window of the file manager is
    // awaited, the panel is on screen and the desktop's latest news named no window of another
    // application, the loss is judged on the desktop's next news of another application's window
    // (within `desktopNewsLimit`), where the file manager's window coming is no loss; the panel
    // stays meanwhile. Otherwise it is judged now.
    void panelLostKeyboard(FloatingPanel* panel, std::function<void()> lost);
    // How long Qt's news of a loss waits for the desktop's: a window manager that a loaded machine
    // slows down names the new active window well after Qt hears of the loss.
    static constexpr std::chrono::seconds desktopNewsLimit{5};
    // How long the windows the file manager is asked to open may take to come: one started for
    // them on a busy machine takes over ten seconds.
    static constexpr std::chrono::seconds fileManagerWindowLimit{30};
    // The status line's button and what it does; none removes it.
    void setScopeAction(const std::optional<RosaceModel::ScopeAction>& action, std::function<void()> perform);

    // The rosette's status line for a failed reading.
    static QString failureText(platform::FileManagerSelection::Failure failure);

private:
    void openLink(const QString& link, LeftOut leftOut, const QList<QByteArray>& unreadable);
    // Opens the rosette on the files of a hand-over that lie in an allowed place and exist (see
    // handleLink), or says why nothing opens.
    void openFiles(const QStringList& paths, const QList<QByteArray>& unreadable, LeftOut leftOut);
    // Opens the rosette on what was handed over, unless a panel of its family is on screen: false
    // then, and the toast says so.
    bool presentHandOver(const platform::FileManagerSelection::Reading& reading,
                         const QList<QByteArray>& unreadable);
    // Starts the coordinator; false, with the busy toast, while a run or an undo is under way.
    bool startIdle();
    // The toast of a path handed over that does not exist.
    static QString missingText(const QString& path);
    // Refuses a hand-over with its reason, which the log keeps too.
    void refuseHandOver(const QString& reason);
    // The toast of a folder handed over that is no allowed place: its reason.
    static QString placeRefusalText(const QString& folder, Place place);
    // The toast of a hand-over that came while a panel of the rosette's family is on screen; none
    // when none is.
    std::optional<QString> panelOnScreenRefusal() const;
    void moveRosace(const QPoint& centre);
    void sendOpened(RosaceSource source);
    void awaitFileManagerWindow();
    void stopAwaitingFileManagerWindow();
    bool takesBackFromFileManager(FloatingPanel* panel);
    // Settles the loss Qt told of first: `lost` runs unless the desktop's news kept the keyboard or
    // the panel has it again.
    void settleLoss(bool kept);

    Coordinator& m_coordinator;
    platform::FileManagerSelection* m_selection;
    platform::FileManagerWindows* m_windows;
    Statistics* m_statistics;
    std::function<void()> m_scopeAction;         // the status line's button, while it shows
    QPointer<QObject> m_fileManagerWindowWait;   // while the file manager's new window is awaited
    QPointer<FloatingPanel> m_keyboardGivenBack; // the panel that took the keyboard back from it
    // Whether the desktop's latest news of the active window named another application's window.
    bool m_otherApplicationNamed = false;
    // Whether the desktop's latest news of the active window was about the file manager's new
    // window, which the wait of `whenFileManagerActive` answered for as it came.
    bool m_fileManagerWindowCame = false;
    QPointer<QObject> m_lossWait;   // while a loss Qt told of awaits the desktop's news
    QPointer<FloatingPanel> m_lost; // the panel it was about
    std::function<void()> m_onLoss; // what closes it
};

} // namespace quorvane
