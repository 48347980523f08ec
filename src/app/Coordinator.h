#pragma once

#include "app/ExtensionChoice.h"
#include "app/IdleList.h"
#include "app/Outcome.h"
#include "app/ShellBackends.h"
#include "app/ShortcutRole.h"
#include "app/Task.h"
#include "app/UndoableRun.h"
#include "app/usual/Usual.h"
#include "core/RuleAction.h"
#include "core/ToSort.h"
#include "platform/FileManagerSelection.h"
#include "statistics/RosaceSource.h"
#include "ui/foundation/ActGroup.h"
#include "ui/foundation/ModelProgress.h"
#include "ui/foundation/PetalAction.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/rosette/LayoutStorageNotice.h"
#include "ui/rosette/PetalLayout.h"
#include "ui/rosette/RosaceModel.h"
#include "ui/rosette/RosacePetal.h"
#include "ui/search/SearchResultsAction.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QScreen;
class QSettings;

namespace quorvane {

namespace platform {
class Clock;
class GlobalKeys;
class TemporaryKeys;
} // namespace platform
class BackgroundWait;
class CommandBarFlow;
class CommandBarModel;
class CommandMatcher;
class Executor;
class FoundFileSearch;
class FoundFiles;
class MainWindowModel;
class QuickLookPreview;
class SearchResultsModel;
class SearchWindowFlow;
struct SearchRequest;
class FloatingPanel;
class HotKeys;
class Intelligence;
class PetalChoice;
class PetalOutcomes;
class RenameFlow;
class RosaceKeys;
class RunFlow;
class RunProgress;
class ShortcutRoles;
class UndoFlow;
class UsualFlow;
class ToastCapsule;
class ToastContent;
class RosaceOpening;
class Toasts;

// The one controller of the application. It owns the six floating panels, the rosette model, the
// executor over the journal and the handles of the background work that a newer request
// supersedes, and it builds and connects the flows that carry a gesture from the rosette to the
// preview, the run and its undo. Its fields are what the tray menu, the panels, the main window
// and the onboarding show.
//
// Notification: each field has its own signal, emitted only when a write changes the value, except
// undoableRun and whenIdle, which notify on every write. Every write of run or isUndoing, changed or
// not, is followed by flushWhenIdle().
//
// Main thread only. Created once by the application; start() does the rest once.
class Coordinator final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isStarted READ isStarted NOTIFY isStartedChanged)
    Q_PROPERTY(bool isFinderExtensionEnabled READ isFinderExtensionEnabled WRITE setFinderExtensionEnabled
                   NOTIFY isFinderExtensionEnabledChanged)
    Q_PROPERTY(bool isUndoing READ isUndoing WRITE setUndoing NOTIFY isUndoingChanged)
    Q_PROPERTY(bool isWaitingInBackground READ isWaitingInBackground WRITE setWaitingInBackground NOTIFY
                   isWaitingInBackgroundChanged)
    Q_PROPERTY(qint64 historyChanges READ historyChanges WRITE setHistoryChanges NOTIFY historyChangesChanged)
    Q_PROPERTY(QStringList selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(
        QString selectionLabel READ selectionLabel WRITE setSelectionLabel NOTIFY selectionLabelChanged)
public:
    Coordinator(const ShellBackends& backends, QObject* parent = nullptr);
    ~Coordinator() override;

    // Once per process (later calls do nothing): hosts the rosette, wires the panels, opens the
    // journal and makes the executor (a journal that cannot open leaves none, and every tidy then
    // says so), recovers the steps a crash interrupted in the background, and offers the newest run
    // for undo.
    void start();

    // ---- Fields ---------------------------------------------------------------------------------

    const std::optional<UndoableRun>& undoableRun() const { return m_undoableRun; }
    void setUndoableRun(const std::optional<UndoableRun>& run);
    // Whether the file manager's context action « Ranger avec Quorvane » is installed for the
    // user's file manager; read again at start and whenever another window becomes active. Where
    // no such action can be installed (no file manager we know), it counts as enabled, so that no
    // menu offers to enable it.
    bool isFinderExtensionEnabled() const { return m_isFinderExtensionEnabled; }
    // Whether the last installation of « Ranger avec Quorvane » failed (until one succeeds).
    bool couldNotInstallContextAction() const { return m_couldNotInstallContextAction; }
    void setFinderExtensionEnabled(bool enabled);
    void refreshFinderExtensionEnabled();
    // The file manager the desktop names once its answer comes after the start; the one known
    // already stays.
    void fileManagerFound(platform::FileManagerIntegration::FileManager manager);
    // The tray's offer: installs the context action for the user's file manager, then reads again
    // whether it is there (a failure is logged, and the offer stays).
    void installContextAction();
    const PetalLayout& layout() const { return m_layout; }
    // What the person is told about the stored layout and the settings file: what of them could not
    // be read at the start, and where it was kept.
    const LayoutStorageNotice& layoutStorageNotice() const { return m_layoutStorageNotice; }
    RosaceModel* rosace() const { return m_rosace; }

    // The rosette's panel; once started, with its view, which is made on first need or right after
    // the start, whichever comes first.
    FloatingPanel* rosacePanel();
    FloatingPanel* previewPanel() const { return m_previewPanel; }
    FloatingPanel* resultsPanel() const { return m_resultsPanel; }
    FloatingPanel* toastPanel() const { return m_toastPanel; }
    FloatingPanel* quickLookPanel() const { return m_quickLookPanel; }
    FloatingPanel* barPanel() const { return m_barPanel; }

    // None before start() and for good when the journal could not be opened.
    const std::shared_ptr<Executor>& executor() const { return m_executor; }
    qint64 historyChanges() const { return m_historyChanges; }
    void setHistoryChanges(qint64 changes);
    const QStringList& selection() const { return m_selection; }
    // The items chosen or listed with the selection whose paths are not UTF-8, as the system's
    // bytes: they are not part of the selection, no plan takes them, and every plan of the
    // selection lists them among its skipped files.
    const QList<QByteArray>& unreadableSelection() const { return m_unreadableSelection; }
    // How many items the person chose, or sees in the folder: the selection and the unreadable ones.
    qsizetype itemCount() const { return m_selection.size() + m_unreadableSelection.size(); }
    // Without unreadable items.
    void setSelection(const QStringList& paths);
    void setSelection(const QStringList& paths, const QList<QByteArray>& unreadable);
    PlanPreviewModel* preview() const { return m_preview; }
    void setPreview(PlanPreviewModel* preview);
    // The action whose plan the preview shows; none for previews no single action made.
    const std::optional<RuleAction>& previewAction() const { return m_previewAction; }
    void setPreviewAction(const std::optional<RuleAction>& action);

    const std::optional<Task>& run() const { return m_run; }
    void setRun(const std::optional<Task>& run);
    bool isUndoing() const { return m_isUndoing; }
    void setUndoing(bool undoing);
    // The number of actions waiting for idleness.
    int whenIdle() const { return m_whenIdle->count(); }
    bool isStarted() const { return m_isStarted; }

    const std::optional<Task>& toastDismissal() const { return m_toastDismissal; }
    void setToastDismissal(const std::optional<Task>& task);
    const std::optional<Task>& selectionRead() const { return m_selectionRead; }
    void setSelectionRead(const std::optional<Task>& task);
    const std::optional<Task>& analysis() const { return m_analysis; }
    void setAnalysis(const std::optional<Task>& task);
    std::optional<int> pendingChoice() const { return m_pendingChoice; }
    void setPendingChoice(std::optional<int> index);
    std::optional<int> pendingConversion() const { return m_pendingConversion; }
    void setPendingConversion(std::optional<int> index);
    // The conversions offered for the selection, in the format sub-ring's order: the images' at
    // first, then those of each selection's dominant family.
    const QList<ExtensionChoice>& extensionChoices() const { return m_extensionChoices; }
    void setExtensionChoices(const QList<ExtensionChoice>& choices);
    int extensionChoiceCount() const { return int(m_extensionChoices.size()); }
    const std::optional<Task>& usualAnalysis() const { return m_usualAnalysis; }
    void setUsualAnalysis(const std::optional<Task>& task);
    bool isUsualPending() const { return m_isUsualPending; }
    void setUsualPending(bool pending);
    // The usual folders' suggestions for the current selection and the user's choices among them.
    const std::optional<Usual>& usual() const { return m_usual; }
    void setUsual(const std::optional<Usual>& usual);
    const std::optional<QHash<QString, QString>>& renameNames() const { return m_renameNames; }
    void setRenameNames(const std::optional<QHash<QString, QString>>& names);
    const std::optional<Task>& renameAnalysis() const { return m_renameAnalysis; }
    void setRenameAnalysis(const std::optional<Task>& task);
    bool isRenamePending() const { return m_isRenamePending; }
    void setRenamePending(bool pending);
    bool isWaitingInBackground() const { return m_isWaitingInBackground; }
    void setWaitingInBackground(bool waiting);
    const QString& selectionLabel() const { return m_selectionLabel; }
    void setSelectionLabel(const QString& label);

    platform::Announcer* announcer() const { return m_backends.announcer; }
    platform::Connectivity* connectivity() const { return m_backends.connectivity; }
    Statistics* statistics() const { return m_backends.statistics; }
    // The user defaults; none in tests that keep none.
    QSettings* settings() const { return m_backends.settings; }
    // The models' controller handed in, else the application's.
    Intelligence& intelligence() const;
    // Whether LibreOffice, which writes the document formats, is on this computer.
    bool canConvertDocuments() const;

    // ---- Petal outcomes -------------------------------------------------------------------------

    // One entry per rule action the current analysis has planned.
    const QHash<RuleAction, Outcome>& outcomes() const { return m_outcomes; }
    void storeOutcome(const RuleAction& action, const Outcome& outcome);
    // Raised by every reset of the rosette; an analysis's results count only while it is unchanged.
    qint64 analysisGeneration() const { return m_analysisGeneration; }
    // The outcomes of the selection that was shown go, and the results still on their way with
    // them: the outcomes are emptied and the generation raised. The rosette's reset starts here.
    void clearOutcomes();
    // The last notable activity of each file that the to-sort plan would move.
    const QHash<Path, ToSort::Activity>& toSortActivities() const { return m_toSortActivities; }
    void setToSortActivities(const QHash<Path, ToSort::Activity>& activities);
    void analyseOutcomes(const QList<Path>& files);
    void applyOutcome(const std::optional<Proposal>& proposal, const RuleAction& action, qint64 generation);
    std::optional<RuleAction> ruleAction(int petal) const;
    std::optional<int> petalIndex(const RuleAction& action) const;

    // ---- Petal choice, conversions and preview -------------------------------------------------

    // A petal chosen in the rosette (click, digit, Return) is reported, then chosen; a choice served
    // later, once its plan arrives, is not reported again.
    void reportPetalChosen(int index);
    void choosePetal(int index);
    void openFormatChooser();
    void chooseConversion(int index);
    void applyConversionOutcome(const std::optional<Proposal>& proposal, const RuleAction& action);
    // Puts the plan into the preview panel, centred on the rosette's screen, and hides the rosette;
    // the panel takes the keyboard unless the preview ends a background wait.
    void showPreview(const PlanPreviewContent& content, const std::optional<RuleAction>& action);
    QHash<Path, RowNote> toSortNotes(const QList<FileOperation>& operations) const;
    RosacePetal conversionPetal(const ExtensionChoice& choice) const;

    // ---- Usual folders and renaming by content (see UsualFlow and RenameFlow) -----------------

    void useUsualDestinations();
    void showUsualPreview(const Usual& usual);
    std::optional<PlanPreviewContent> usualPreviewContent(const Usual& usual) const;
    void showModelMissing();
    void chooseDestination(const Path& file);
    void renameByContent();
    void showRenamePreview(const QHash<Path, QString>& names);
    void offerPack(const QList<SkippedFile>& skipped);

    // ---- Idle list, busy rule and closing the rosette -----------------------------------------

    // Busy while a run or an undo is under way.
    bool isBusy() const { return m_run.has_value() || m_isUndoing; }
    void performWhenIdle(IdleList::Action action);
    void flushWhenIdle();
    // Busy, or the rosette, the preview, the command bar or the search results on screen (toasts
    // and quick look do not count).
    bool isBusyOrShowingPanel() const;
    // Hides the rosette. With `keepPendingWork`, work the user picked goes on behind a waiting
    // notice when no preview is open; otherwise the work begun for the selection is cancelled
    // (unless a preview depends on it).
    void closePanels(bool keepPendingWork);
    // The rosette's status-line button and what pressing it does, until the next one or the next
    // opening; none removes it.
    void setScopeAction(const std::optional<RosaceModel::ScopeAction>& action,
                        std::function<void()> perform = {});
    std::optional<QString> pendingWorkTitle() const;
    void startBackgroundWait(const QString& title);
    void stopBackgroundWait();
    void cancelRenameAnalysis();
    void endBackgroundWaitIfDone();

    // ---- Petal layout ---------------------------------------------------------------------------

    // The layout stored in the user defaults, or the built-in one.
    static PetalLayout loadPetalLayout(const QSettings& settings);
    // One disabled petal per item, in item order.
    static QList<RosacePetal> rosacePetals(const PetalLayout& layout);
    // Applies a layout from the actions editor: the petals keep their enabled state by item, a new
    // one starts disabled; the layout is saved on every call; a visible rosette closes.
    void setLayout(const PetalLayout& layout);

    // ---- Gestures -------------------------------------------------------------------------------

    // The rosette's key and the tray's "Ranger le dossier au premier plan": brings a preview that
    // lost the keyboard back, closes the rosette or the command bar that shows, refuses with the
    // busy toast, or opens the rosette at the pointer and reads what the file manager shows. While
    // a dialog of ours waits for an answer over the whole application, it brings that dialog
    // forward and opens nothing (as the search key does).
    void toggleRosace();
    // What the file manager shows, into the open rosette (its status line says it is reading).
    void readSelection();
    // The reset of every opening, then the rosette shown around the pointer (in the middle of the
    // primary screen where the pointer cannot be read).
    void placeRosace(bool replayEntrance);
    // The reset that placing the rosette and the found files share (see RosaceOpening).
    void resetPetals();
    // The reading's files, or the entries of its folder, become the selection; its description the
    // status line; the petals available for it are enabled and every petal is planned. Beside the
    // files, `unreadable` are those chosen whose paths are not UTF-8 (the system's bytes).
    void showSelection(const platform::FileManagerSelection::Reading& reading,
                       const QList<QByteArray>& unreadable = {});
    // The rosette on a folder's entries, centred on `at`; false (and nothing else) when busy or
    // when the rosette or the preview is on screen.
    bool openRosace(const QString& folder, const QPoint& at, RosaceSource source);
    // The tray's folders and the folder picker: the folder shown in the file manager, then the
    // rosette on it in the middle of the primary screen once the file manager is in front (or a
    // second later).
    void openRosace(const QString& folder);
    // The tray's "Autre dossier…": a folder picker, then openRosace(folder).
    void chooseFolderToTidy();
    // Runs `prepare` at once and `action` once a file manager's window is the active one, or after
    // 1 second, whichever comes first.
    void whenFileManagerActive(const std::function<void()>& prepare, std::function<void()> action);
    // A quorvane://sort? link from the file manager's context action.
    void handle(const QString& link);
    // Files handed over by `quorvane PATH…`: they travel as a selection link, those whose paths are
    // not UTF-8 (the system's bytes) beside it.
    void receivePaths(const QStringList& paths, const QList<QByteArray>& unreadable = {});
    // A selection the command line refused: the reason in a toast.
    void refuseSelection(const QString& reason);

    // ---- Toasts ---------------------------------------------------------------------------------

    // A message in the toast panel for its content's duration (3 s or 5 s); `undoable` adds
    // "Annuler" and takes Ctrl+Z while it shows (both undo the last run); `resume` adds
    // "Reprendre". Cancels the previous message's timer and releases its Ctrl+Z first.
    void showToast(const ToastContent& content, bool undoable = false, std::function<void()> resume = {});
    // Makes `toast` the toast panel's content (owned by the panel from then on) at the bottom centre
    // of the screen where the rosette was last shown, 40 px above the bottom of its available area,
    // without taking the focus, re-fitted whenever the toast changes size; announces `announcement`.
    void placeToast(ToastCapsule* toast, const QString& announcement);
    // "Un rangement est en cours…" (or the undo's sentence): the notice of the progress toast for
    // 3 s when a tidy's progress is on screen, else a toast of its own.
    void showBusyToast();
    // The end of a pack download, from the models' controller, with the pack's state then: "ready"
    // once installed, else "stopped" with a button that resumes or tries again (it hides the toast
    // and emits packDownloadRequested); shown now when idle, else when the run or undo under way
    // ends.
    void packDownloadFinished(const ModelProgress& pack);
    bool hasUndoHotKey() const;
    bool hasStopHotKey() const;
    void releaseUndoHotKey();
    void releaseStopHotKey();
    // Takes Escape while the tidy's progress shows; `stop` runs at each press.
    void registerStopHotKey(std::function<void()> stop);
    // While a run finishes, a message toast that an action waiting for its end shows is kept for
    // after the result toast (see RunFlow::holdToast); whether it was kept.
    bool holdToast(std::function<void()> show, double seconds);
    // Another application's window became active: the temporary keys go, their toasts stay, unless
    // the keyboard `returned` to the window that had it before ours (as when the preview that had
    // it closes): that application never stopped being the one in front.
    void applicationActivated(bool returned);
    // The clock of the application's timers.
    platform::Clock& clock() const;
    // Speaks the sentence through the screen reader, at high priority.
    void announce(const QString& text);

    // ---- Run and undo ---------------------------------------------------------------------------

    // The preview's "Valider": runs the checked operations on a worker thread.
    void startRun();
    // "Arrêter" and Escape while a run goes on.
    void stopRun();
    // The preview's "Fermer": back to the rosette.
    void closePreview();
    // The progress of the run under way, none between runs.
    RunProgress* runProgress() const;
    // Undoes a journal run (see UndoFlow::undo); whether it started.
    bool undo(std::int64_t runID, bool restoringModified);
    // The run that the menu, Ctrl+Z and the result toast's "Annuler" offer.
    void undoLastRun();

    // ---- Keys of the rosette and the preview ----------------------------------------------------

    bool handleRosaceKey(QKeyEvent* event);
    bool handlePreviewKey(QKeyEvent* event);
    void toggleQuickLook();
    // Closes the open preview without showing the rosette again.
    void previewLostKey();

    // ---- Command bar, found files and the search window ----------------------------------------

    const ShellBackends& backends() const { return m_backends; }
    // Where a search saved as a petal goes.
    MainWindowModel& mainWindow() const;
    // The open command bar's model; none while it is closed.
    CommandBarModel* bar() const;
    // Space, a letter or the write control on the rosette: the bar over the rosette (see
    // CommandBarFlow).
    void openBar(const QString& text);
    // Ends the interaction the bar belonged to.
    void closeBar();
    // Hides the bar because another panel takes over.
    void dismissBar();
    bool barKeyDown(QKeyEvent* event);
    std::shared_ptr<CommandMatcher> currentMatcher();
    void launchFromBar(PetalAction action);
    void searchFromBar(const QString& text);
    void saveAsPetal(const QString& text);
    void revealFromBar(const Path& file);
    QMap<PetalAction, QString> unavailableReasons() const;

    // The found-file search shared by the bar and the search window (see FoundFileSearch).
    void startDelayedSearch(const SearchRequest& request, const QString& text,
                            std::function<void(const FoundFiles&)> deliver);
    // The pause, the file search and the reordering under way stop.
    void cancelSearches();
    QStringList searchScopes() const;
    void actOnFiles(const QList<Path>& files);
    void prepareRosace(const QList<Path>& files);
    bool analyseFoundFiles();
    FoundFileSearch& foundFileSearch() const { return *m_foundFileSearch; }

    // The open search window's model; none while it is closed.
    SearchResultsModel* results() const;
    // The search role's hot key, `quorvane --chercher` and the tray's search row: the search window
    // opens empty for typing, or closes.
    void toggleSearch();
    void showResults(const FoundFiles& found, ActGroup filter, QScreen* screen, bool editing);
    std::optional<SearchResultsAction> resultsAction(int index) const;
    void actWithPetal(int index, const QList<Path>& files);
    void searchFromResults(const QString& text);
    void hideSearch();
    void closeSearch();
    bool resultsKeyDown(QKeyEvent* event);
    bool resultsFieldKeyDown(QKeyEvent* event);
    // Quick Look on one file beside `anchor` (none: the preview panel), without taking the keyboard.
    void showQuickLook(const Path& file, QWidget* anchor = nullptr);
    void hideQuickLook();

    // ---- Global hot keys ------------------------------------------------------------------------

    HotKeys* hotKeys() const { return m_hotKeys; }
    // The shortcuts of the rosette and the search roles, registered by start().
    ShortcutRoles* shortcutRoles() const { return m_shortcutRoles; }

signals:
    void undoableRunChanged();
    void isFinderExtensionEnabledChanged();
    void couldNotInstallContextActionChanged();
    // The user's file manager (backends().fileManager) became known.
    void fileManagerChanged();
    void layoutChanged();
    // The layout handed to setLayout could not be stored: it was not taken.
    void layoutNotSaved();
    void layoutStorageNoticeChanged();
    void executorChanged();
    void historyChangesChanged();
    void selectionChanged();
    void previewChanged();
    void previewActionChanged();
    void runChanged();
    void isUndoingChanged();
    void whenIdleChanged();
    void isStartedChanged();
    void toastDismissalChanged();
    void selectionReadChanged();
    void analysisChanged();
    void pendingChoiceChanged();
    void pendingConversionChanged();
    void usualAnalysisChanged();
    void isUsualPendingChanged();
    void usualChanged();
    void renameNamesChanged();
    void renameAnalysisChanged();
    void isRenamePendingChanged();
    void isWaitingInBackgroundChanged();
    void selectionLabelChanged();
    void extensionChoicesChanged();
    void outcomesChanged();
    void analysisGenerationChanged();
    void toSortActivitiesChanged();

    // The "Reprendre" of a stopped pack download: download the pack again.
    void packDownloadRequested();

private:
    // Brings forward the dialog of ours that holds the whole application, if one is open.
    bool bringModalDialogForward();
    template <typename T>
    void store(T& field, const T& value, void (Coordinator::*changed)());

    void openJournal();
    void restoreUndoableRun();
    // The layout to start with, from the settings (the built-in one without them); fills the notice
    // with what of the stored layout and of the settings file could not be read, keeping a settings
    // file that did not read whole beside it before anything writes it.
    PetalLayout readStoredLayout();

    ShellBackends m_backends;
    std::optional<UndoableRun> m_undoableRun;
    bool m_isFinderExtensionEnabled = true;
    bool m_couldNotInstallContextAction = false;
    LayoutStorageNotice m_layoutStorageNotice; // filled with m_layout, which follows it
    PetalLayout m_layout;
    RosaceModel* m_rosace;
    FloatingPanel* m_rosacePanel;
    bool m_hasRosaceView = false;
    FloatingPanel* m_previewPanel;
    FloatingPanel* m_resultsPanel;
    FloatingPanel* m_toastPanel;
    FloatingPanel* m_quickLookPanel;
    FloatingPanel* m_barPanel;
    std::shared_ptr<Executor> m_executor;
    qint64 m_historyChanges = 0;
    QStringList m_selection;
    QList<QByteArray> m_unreadableSelection;
    QPointer<PlanPreviewModel> m_preview;
    std::optional<RuleAction> m_previewAction;
    std::optional<Task> m_run;
    bool m_isUndoing = false;
    IdleList* m_whenIdle;
    bool m_isStarted = false;
    std::optional<Task> m_toastDismissal;
    std::optional<Task> m_selectionRead;
    std::optional<Task> m_analysis;
    std::optional<int> m_pendingChoice;
    std::optional<int> m_pendingConversion;
    std::optional<Task> m_usualAnalysis;
    bool m_isUsualPending = false;
    std::optional<Usual> m_usual;
    std::optional<QHash<QString, QString>> m_renameNames;
    std::optional<Task> m_renameAnalysis;
    bool m_isRenamePending = false;
    bool m_isWaitingInBackground = false;
    QString m_selectionLabel;
    std::unique_ptr<BackgroundWait> m_backgroundWait;
    std::unique_ptr<platform::Clock> m_systemClock; // when the backends bring no clock
    RunFlow* m_runFlow;
    UndoFlow* m_undoFlow;
    QList<ExtensionChoice> m_extensionChoices;
    QHash<RuleAction, Outcome> m_outcomes;
    qint64 m_analysisGeneration = 0;
    QHash<Path, ToSort::Activity> m_toSortActivities;
    std::unique_ptr<PetalOutcomes> m_petalOutcomes;
    std::unique_ptr<PetalChoice> m_petalChoice;
    std::unique_ptr<UsualFlow> m_usualFlow;
    std::unique_ptr<RenameFlow> m_renameFlow;
    std::unique_ptr<RosaceKeys> m_rosaceKeys;
    // Stands in when no keys backend is handed in.
    std::unique_ptr<platform::GlobalKeys> m_noGlobalKeys;
    HotKeys* m_hotKeys;
    ShortcutRoles* m_shortcutRoles;
    // Ctrl+Z and Escape on the global keys, when the backends bring no temporary keys of their own.
    std::unique_ptr<platform::TemporaryKeys> m_globalTemporaryKeys;
    Toasts* m_toasts;
    RosaceOpening* m_opening;
    FoundFileSearch* m_foundFileSearch;
    CommandBarFlow* m_commandBar;
    // The application's own Quick Look, when the backends bring none.
    std::unique_ptr<QuickLookPreview> m_quickLook;
    SearchWindowFlow* m_searchWindow;
};

} // namespace quorvane
