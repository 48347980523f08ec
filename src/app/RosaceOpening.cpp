/*
 * Opens the rosette on a selection, which comes from the file manager, a link, command-line paths
 * or a folder chosen by hand. place drops the former preview, analyses and selection and shows the
 * panel with greyed petals; showSelection must come after it, and sets the scope text, enables
 * petals and starts the analysis. Paths handed over are first resolved, checked for existence and
 * sorted by Place, and a toast tells what was left out. Another group of methods decides whether a
 * panel that lost the keyboard to a new file manager window takes it back or treats it as lost.
 */
#include "app/RosaceOpening.h"

#include "app/Coordinator.h"
#include "app/ExtensionChoice.h"
#include "app/FloatingPanel.h"
#include "app/Task.h"
#include "core/ConversionFamily.h"
#include "core/FolderContents.h"
#include "core/Path.h"
#include "core/SelectionLink.h"
#include "platform/Clock.h"
#include "platform/FileManagerWindows.h"
#include "platform/widgets/FolderDialog.h"
#include "statistics/Statistics.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/preview/ToastContent.h"
#include "ui/rosette/RosaceModel.h"
#include "ui/rosette/RosaceView.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace quorvane {

using platform::FileManagerSelection;

Q_LOGGING_CATEGORY(openingLog, "quorvane.rosace")

namespace {

// The pointer cannot be read on a Wayland desktop: it is known only over our own windows.
std::optional<QPoint> pointer()
{
    // A prefix, because Qt also has platform names such as "wayland-egl". The empty answer makes
    // place fall back on the screen's centre.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::nullopt;
    return QCursor::pos();
}

QScreen* screenAt(const QPoint& point)
{
    // A point in a gap between two screens belongs to none, hence the primary screen. That one can
    // be null too, when no screen is attached, and moveRosace allows for it.
    QScreen* screen = QGuiApplication::screenAt(point);
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Whether something is at the path, a link that leads nowhere included.
bool isThere(const QByteArray& path)
{
    struct stat status;
    return ::lstat(path.constData(), &status) == 0;
}

bool isThere(const QString& path)
{
    return isThere(QFile::encodeName(path));
}

QString lastComponent(const QString& folder)
{
    // The file name is empty for "/" and for a path that ends in a slash; the whole path is shown
    // then.
    const QString name = QFileInfo(folder).fileName();
    return name.isEmpty() ? folder : name;
}

} // namespace

RosaceOpening::RosaceOpening(Coordinator& coordinator, FileManagerSelection* selection,
                             platform::FileManagerWindows* windows, Statistics* statistics)
    : QObject(&coordinator)
    , m_coordinator(coordinator)
    , m_selection(selection)
    , m_windows(windows)
    , m_statistics(statistics)
{
    // Connected once for the object's life: what runs is whatever setScopeAction stored last, and
    // nothing once the action was cleared.
    connect(coordinator.rosace(), &RosaceModel::scopeActionTriggered, this, [this] {
        if (m_scopeAction)
            m_scopeAction();
    });
    // Any news of the active window comes first as this signal; news of another application's
    // window follows it (keepsKeyboardFromFileManager).
    if (m_windows)
        connect(m_windows, &platform::FileManagerWindows::activeWindowChanged, this, [this] {
            m_otherApplicationNamed = false;
            m_fileManagerWindowCame = false;
        });
}

// The order of the tests decides what one press does. A preview that shows without being the
// active window is brought forward; otherwise a visible rosette or bar is closed; a busy
// application only shows its toast. A preview that is already active passes all these tests when
// nothing else shows, and place then replaces it with a fresh rosette.
void RosaceOpening::toggle()
{
    Coordinator& c = m_coordinator;
    if (c.previewPanel()->isVisible() && !c.previewPanel()->isActiveWindow()) {
        c.previewPanel()->present();
        return;
    }
    if (c.rosacePanel()->isVisible()) {
        c.closePanels(false);
        return;
    }
    if (c.barPanel()->isVisible()) {
        c.closeBar();
        return;
    }
    if (c.isBusy()) {
        c.showBusyToast();
        return;
    }
    place(false);
    sendOpened(RosaceSource::shortcut);
    // The read waits for the next turn of the event loop, so the panel is presented before the
    // file manager is asked. readSelection gives up if the rosette was hidden in between.
    QPointer<RosaceOpening> weak(this);
    QTimer::singleShot(0, this, [weak] {
        if (weak)
            weak->readSelection();
    });
}

void RosaceOpening::readSelection()
{
    Coordinator& c = m_coordinator;
    if (!c.rosacePanel()->isVisible())
        return;
    c.rosace()->setScope(tr("Lecture du dossier du gestionnaire de fichiers…"));
    const Task read;
    // place cancels the read registered here, and the check at the top of `finish` relies on the
    // captured task seeing that. Without it, a slow answer for the former opening would overwrite
    // the selection of the new one.
    c.setSelectionRead(read);
    auto finish = [this, read](const FileManagerSelection::Outcome& outcome) {
        // A newer opening cancelled the read: its answer is dropped.
        if (read.isCancelled())
            return;
        Coordinator& c = m_coordinator;
        c.setSelectionRead(std::nullopt);
        if (const auto* reading = std::get_if<FileManagerSelection::Reading>(&outcome)) {
            showSelection(*reading);
            return;
        }
        const auto failure = std::get<FileManagerSelection::Failure>(outcome);
        c.rosace()->setScope(failureText(failure));
        if (failure == FileManagerSelection::Failure::unavailable) {
            // The one remedy: choose the folder by hand.
            QPointer<Coordinator> weak(&c);
            setScopeAction(RosaceModel::ScopeAction{tr("Choisir un dossier…"), false}, [weak] {
                if (!weak)
                    return;
                weak->closePanels(false);
                weak->chooseFolderToTidy();
            });
        }
    };
    // With no reader the failure is posted rather than called directly, so it arrives after this
    // method has returned and goes through the same cancellation check.
    if (m_selection)
        m_selection->read(this, finish);
    else
        QTimer::singleShot(0, this, [finish] { finish(FileManagerSelection::Failure::unavailable); });
}

// Keeps the model's action and the function behind it in step: passing no action also drops the
// stored function, whatever `perform` holds.
void RosaceOpening::setScopeAction(const std::optional<RosaceModel::ScopeAction>& action,
                                   std::function<void()> perform)
{
    m_scopeAction = action ? std::move(perform) : std::function<void()>();
    m_coordinator.rosace()->setScopeAction(action);
}

QString RosaceOpening::failureText(FileManagerSelection::Failure failure)
{
    switch (failure) {
    case FileManagerSelection::Failure::unavailable:
        return tr("Choisis « Ranger avec Quorvane » dans le gestionnaire de fichiers");
    case FileManagerSelection::Failure::timedOut:
        return tr("Le gestionnaire de fichiers n'a pas répondu à temps");
    case FileManagerSelection::Failure::other:
        break;
    }
    return tr("Le dossier du gestionnaire de fichiers n'a pas pu être lu");
}

// Brings everything back to an empty rosette and shows it. Callers fill it afterwards with
// showSelection, at once or when the file manager has answered; anything set on the selection,
// scope or petals before this call is lost.
void RosaceOpening::place(bool replayEntrance)
{
    Coordinator& c = m_coordinator;
    c.stopBackgroundWait();
    c.hideQuickLook();
    c.previewPanel()->hide();

    // The preview of the former selection goes with its view.
    if (PlanPreviewModel* preview = c.preview()) {
        // The content leaves the panel and the Coordinator drops its pointer before the delete, so
        // neither is left referring to a destroyed preview.
        c.previewPanel()->setContent(nullptr);
        c.setPreview(nullptr);
        delete preview;
    }
    if (c.selectionRead())
        c.selectionRead()->cancel();
    c.setSelection({});
    resetPetals();
    RosaceModel* rosace = c.rosace();

    // Around the pointer; where it cannot be read, in the middle of the primary screen.
    const std::optional<QPoint> at = pointer();
    QScreen* primary = QGuiApplication::primaryScreen();
    // With neither a pointer position nor a screen, the point is (0, 0).
    moveRosace(at ? *at : primary ? primary->availableGeometry().center() : QPoint());
    rosace->replayEntrance(replayEntrance);
    c.rosacePanel()->present();
}

// Stops the analyses under way, then empties what they produced and what the person had begun to
// choose. The petals end disabled, and showSelection enables them again only when there is a
// selection and an executor, so a petal cannot be taken while the selection is still being read.
void RosaceOpening::resetPetals()
{
    Coordinator& c = m_coordinator;
    if (c.analysis())
        c.analysis()->cancel();
    c.clearOutcomes();
    if (c.usualAnalysis())
        c.usualAnalysis()->cancel();
    c.setUsualAnalysis(std::nullopt);
    c.setUsualPending(false);
    c.setUsual(std::nullopt);
    c.cancelRenameAnalysis();

    RosaceModel* rosace = c.rosace();
    rosace->setSubRing(std::nullopt);
    c.setPendingConversion(std::nullopt);
    c.setPendingChoice(std::nullopt);
    rosace->setHighlighted(std::nullopt);
    rosace->setHovered(std::nullopt);
    rosace->setScope(QString());
    setScopeAction(std::nullopt, {});
    QList<RosacePetal> petals = rosace->petals();
    // This list is a copy: the change takes effect only when it is handed back through setPetals.
    for (RosacePetal& petal : petals)
        petal.isEnabled = false;
    rosace->setPetals(petals);
}

void RosaceOpening::sendOpened(RosaceSource source)
{
    if (m_statistics)
        m_statistics->send(StatisticsEvent{StatisticsEvent::RosaceOpened{source}});
}

// `centre` is where the middle of the rosette should be; RosaceView::origin turns it into the
// panel's position, given the free area of the screen under that point. Without a screen, no area
// is passed.
void RosaceOpening::moveRosace(const QPoint& centre)
{
    QScreen* screen = screenAt(centre);
    const std::optional<QRect> available =
        screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt;
    m_coordinator.rosacePanel()->move(RosaceView::origin(centre, available));
}

// Chosen items win over the folder. With neither, the text asks for a selection and the selection
// stays the empty one left by place. With a folder alone, its entries become the selection: 3
// readable names and 2 that are not UTF-8 are announced as 5 items, but only the 3 go to the
// analysis.
void RosaceOpening::showSelection(const FileManagerSelection::Reading& reading,
                                  const QList<QByteArray>& unreadable)
{
    Coordinator& c = m_coordinator;
    QString scope;
    if (!reading.files.isEmpty() || !unreadable.isEmpty()) {
        c.setSelection(reading.files, unreadable);
        scope = Wording::selectedItems(c.itemCount());
    } else if (!reading.folder) {
        scope = tr("Sélectionne des fichiers dans le gestionnaire de fichiers");
    } else {
        // The count is what the file manager shows, the names that are not UTF-8 included.
        QList<QByteArray> unreadableEntries;
        const QStringList entries = folderContents(*reading.folder, &unreadableEntries);
        c.setSelection(entries, unreadableEntries);
        const QString name = lastComponent(*reading.folder);
        scope = c.itemCount() == 0 ? tr("Le dossier %1 est vide").arg(name)
                                   : tr("Dossier %1, %2").arg(name, Wording::items(c.itemCount()));
    }
    // Nothing a plan could take: the petals stay greyed, and the status line says why.
    if (c.selection().isEmpty() && !c.unreadableSelection().isEmpty())
        scope = tr("%1 : aucun nom lisible (pas de l'UTF-8)").arg(scope);
    c.rosace()->setScope(scope);
    c.setSelectionLabel(scope);
    c.setExtensionChoices(extensionChoices(ConversionFamily::dominant(c.selection())));

    // Leaving here keeps the petals as resetPetals left them, disabled, and starts no analysis.
    // The same holds below when there is no executor, where the scope text is replaced but the
    // selection label is not.
    if (c.selection().isEmpty())
        return;
    if (!c.executor()) {
        c.rosace()->setScope(tr("L'Historique n'a pas pu s'ouvrir : rien ne sera rangé. Quitte Quorvane, "
                                "puis relance-la."));
        return;
    }
    const PetalLayout& layout = c.layout();
    RosaceModel* rosace = c.rosace();
    // The petals are built from the layout's items in order: the indices match.
    QList<RosacePetal> petals = rosace->petals();
    // Both bounds are tested, so a petal with no item in the layout stays disabled.
    for (int i = 0; i < petals.size() && i < layout.items.size(); ++i)
        petals[i].isEnabled = layout.isAvailable(layout.items[i]);
    rosace->setPetals(petals);
    c.analyseOutcomes(c.selection());
}

bool RosaceOpening::openRosace(const QString& folder, const QPoint& at, RosaceSource source)
{
    Coordinator& c = m_coordinator;
    c.start();
    // A rosette or a preview on screen is left as it is, and false tells the caller that nothing
    // opened.
    if (c.isBusy() || c.rosacePanel()->isVisible() || c.previewPanel()->isVisible())
        return false;
    place(true);
    sendOpened(source);
    // place has just put the rosette around the pointer or in the middle of the screen; the
    // position asked for replaces that one.
    moveRosace(at);
    showSelection(FileManagerSelection::Reading{{}, folder});
    return true;
}

void RosaceOpening::openRosace(const QString& folder)
{
    Coordinator& c = m_coordinator;
    // Tested before the file manager is asked for anything, so that no folder window opens for a
    // rosette that would not follow.
    if (c.isBusy() || c.rosacePanel()->isVisible() || c.previewPanel()->isVisible())
        return;
    QPointer<Coordinator> weak(&c);
    whenFileManagerActive(
        [this, folder] {
            if (m_windows)
                m_windows->showFolder(folder);
        },
        [weak, folder] {
            QScreen* primary = QGuiApplication::primaryScreen();
            if (!weak || !primary)
                return;
            weak->openRosace(folder, primary->availableGeometry().center(), RosaceSource::folder);
        });
}

// Runs `prepare`, then `action` once. The present windows are noted before `prepare` runs, so that
// the window it opens counts as new; the other order could take it for an old one. The limit of
// one second matters when no such window comes, for instance because the folder was already shown.
void RosaceOpening::whenFileManagerActive(const std::function<void()>& prepare, std::function<void()> action)
{
    awaitFileManagerWindow();
    prepare();
    // The action runs once: when the file manager's new window becomes active, or after a second,
    // whichever comes first. The wait's object ends with it, and its connection with it.
    auto* wait = new QObject(this);
    // The wait may be the receiver of the very signal being handled, so it is deleted later rather
    // than at once; the disconnect keeps further activations from reaching it in the meantime.
    auto finish = [wait, action = std::move(action)] {
        wait->deleteLater();
        QObject::disconnect(wait, nullptr, nullptr, nullptr);
        action();
    };
    // `once` is copied into both the signal's handler and the timer, and the shared pointer gives
    // the copies one flag. If the window comes after 300 ms the flag turns true, and a timer
    // firing at 1 s finds it set and returns.
    auto done = std::make_shared<bool>(false);
    auto once = [done, finish] {
        if (*done)
            return;
        *done = true;
        finish();
    };
    if (m_windows) {
        // The constructor's handler was connected to this signal earlier, so it runs first and
        // resets the flags. The true set here therefore survives that reset and lasts until the
        // next activation, or until keepsKeyboardFromFileManager takes it. An activation that
        // brings no new file manager window leaves the wait running.
        connect(m_windows, &platform::FileManagerWindows::activeWindowChanged, wait, [this, done, once] {
            if (*done || !m_windows->takeNewFileManagerWindow())
                return;
            // The news of another application's window that follows this one is about the same
            // window: no loss either.
            m_fileManagerWindowCame = true;
            once();
        });
    }
    m_coordinator.clock().singleShot(std::chrono::seconds(1), wait, once);
}

// Opens a period, fileManagerWindowLimit long, during which a new file manager window may be made
// to give the keyboard back. The existence of the wait object is what says the period is running.
// A new call ends the former period and forgets which panel was last given the keyboard. With no
// m_windows the period never begins, so panelLostKeyboard reports a loss at once.
void RosaceOpening::awaitFileManagerWindow()
{
    stopAwaitingFileManagerWindow();
    m_keyboardGivenBack = nullptr;
    if (!m_windows)
        return;
    m_windows->noteWindows();
    m_fileManagerWindowWait = new QObject(this);
    QPointer<RosaceOpening> weak(this);
    m_coordinator.clock().singleShot(fileManagerWindowLimit, m_fileManagerWindowWait, [weak] {
        if (weak)
            weak->stopAwaitingFileManagerWindow();
    });
}

void RosaceOpening::stopAwaitingFileManagerWindow()
{
    delete m_fileManagerWindowWait;
}

// Answers whether the panel keeps its place although another application's window became active:
// yes when that window is the one whenFileManagerActive was waiting for, or when the panel takes
// the keyboard back now. The exchange clears the flag, so one arrival excuses one loss. A loss
// held by panelLostKeyboard is settled with the same answer.
bool RosaceOpening::keepsKeyboardFromFileManager(FloatingPanel* panel)
{
    m_otherApplicationNamed = true;
    const bool kept = std::exchange(m_fileManagerWindowCame, false) || takesBackFromFileManager(panel);
    settleLoss(kept);
    return kept;
}

// Calls `lost` at once when nothing can excuse the loss: no wait for a file manager window,
// another application already named, or no visible panel. Otherwise the loss is held for
// desktopNewsLimit, because the news of which window came may follow the loss. That news or the
// timer settles it, whichever comes first.
void RosaceOpening::panelLostKeyboard(FloatingPanel* panel, std::function<void()> lost)
{
    if (takesBackFromFileManager(panel))
        return;
    if (!m_fileManagerWindowWait || m_otherApplicationNamed || !panel || !panel->isVisible()) {
        lost();
        return;
    }
    // A loss already held is replaced, wait and callback alike, so only the latest one can be
    // reported.
    delete m_lossWait;
    m_lossWait = new QObject(this);
    m_lost = panel;
    m_onLoss = std::move(lost);
    QPointer<RosaceOpening> weak(this);
    m_coordinator.clock().singleShot(desktopNewsLimit, m_lossWait, [weak] {
        if (weak)
            weak->settleLoss(false);
    });
}

void RosaceOpening::settleLoss(bool kept)
{
    if (!m_lossWait)
        return;
    // Settled from the wait's own timer too.
    std::exchange(m_lossWait, nullptr)->deleteLater();
    // The wait and the callback are emptied before `lost` runs, so a call back into this class
    // from there finds no loss pending and cannot report this one twice.
    const std::function<void()> lost = std::exchange(m_onLoss, {});
    FloatingPanel* panel = m_lost;
    // The state is read again because time has passed: a panel that was hidden, is active again or
    // still awaits the keyboard has lost nothing that needs acting on.
    if (!kept && panel && panel->isVisible() && !panel->isActiveWindow() && !panel->awaitsKeyboard())
        lost();
}

bool RosaceOpening::takesBackFromFileManager(FloatingPanel* panel)
{
    // One window can be reported twice, through panelLostKeyboard and through
    // keepsKeyboardFromFileManager. A panel still waiting for the keyboard it was given back gets
    // the same yes the second time, without needing another new window.
    if (panel && panel == m_keyboardGivenBack && panel->awaitsKeyboard())
        return true;
    if (!m_fileManagerWindowWait || !m_windows || !m_windows->takeNewFileManagerWindow())
        return false;
    // With no panel the answer is still true, and there is nothing to give the keyboard to.
    m_keyboardGivenBack = panel;
    if (panel)
        panel->takeKeyboardBack();
    return true;
}

void RosaceOpening::handleLink(const QString& link, const QList<QByteArray>& unreadable)
{
    openLink(link, {}, unreadable);
}

// Answers whether a hand-over may go on. When it may not, the busy toast has already been shown,
// so callers simply return.
bool RosaceOpening::startIdle()
{
    Coordinator& c = m_coordinator;
    c.start();
    // Links come only from our own context action: the file manager counts as in front.
    if (c.isBusy()) {
        c.showBusyToast();
        return false;
    }
    return true;
}

// `leftOut` brings what the caller has already set aside; openFiles adds to it, so that a single
// toast tells the whole. A link to files is filtered item by item, while a link to a folder is
// taken or refused as one.
void RosaceOpening::openLink(const QString& link, LeftOut leftOut, const QList<QByteArray>& unreadable)
{
    if (!startIdle())
        return;
    const SelectionLink::Parsed parsed = SelectionLink::parse(link);
    const auto* target = std::get_if<SelectionLink::Target>(&parsed);
    if (!target) {
        refuseHandOver(std::get<SelectionLink::Rejection>(parsed) == SelectionLink::Rejection::tooManyFiles
                           ? refusalText(platform::InstanceRequest::Refusal::tooManyPaths)
                           : tr("Quorvane n'a pas pu lire ce qui a été choisi : rien n'a été ouvert."));
        return;
    }
    if (target->kind == SelectionLink::Target::Kind::files) {
        openFiles(target->paths, unreadable, std::move(leftOut));
        return;
    }
    // Resolved before it is judged, so a folder link counts for where it leads: /home/u/docs
    // pointing to /srv/docs is judged as /srv/docs and refused as elsewhere. The home folder is
    // resolved the same way below, since placeOf compares plain text.
    const QString folder = resolvedPlace(target->paths.first(), true);
    if (!isThere(folder)) {
        refuseHandOver(missingText(target->paths.first()));
        return;
    }
    const Place where = placeOf(folder, resolvedPlace(QDir::homePath(), true), qEnvironmentVariable("USER"));
    if (where != Place::allowed) {
        refuseHandOver(placeRefusalText(folder, where));
        return;
    }
    presentHandOver(FileManagerSelection::Reading{{}, folder}, {});
}

bool RosaceOpening::presentHandOver(const FileManagerSelection::Reading& reading,
                                    const QList<QByteArray>& unreadable)
{
    // The panel on screen keeps its selection: a person who goes on in it must not believe it is
    // now about what they just chose.
    if (const std::optional<QString> refusal = panelOnScreenRefusal()) {
        refuseHandOver(*refusal);
        return false;
    }
    // The check above has to come first, because place would itself hide a preview and empty the
    // selection of the panel on screen.
    place(true);
    sendOpened(RosaceSource::finder);
    showSelection(reading, unreadable);
    return true;
}

// Sorts each path into missing, left out because of its place, or kept. When some readable ones
// are kept, the rosette opens on them and a toast tells the rest; when none is, nothing opens and
// the refusal gives the reason.
void RosaceOpening::openFiles(const QStringList& paths, const QList<QByteArray>& unreadable, LeftOut leftOut)
{
    const QString home = resolvedPlace(QDir::homePath(), true);
    const QString user = qEnvironmentVariable("USER");
    // Notes what an item at `place` leaves out, by its reason; whether it lies in an allowed place.
    const auto isAllowed = [&leftOut](Place where, const QString& place) {
        switch (where) {
        case Place::allowed:
            return true;
        case Place::home:
            leftOut.home = true;
            break;
        case Place::mediaFolder:
            // A media folder is named once in the toast even if it was chosen twice, whereas
            // `elsewhere` is a plain count of items.
            if (!leftOut.mediaFolders.contains(place))
                leftOut.mediaFolders.append(place);
            break;
        case Place::elsewhere:
            ++leftOut.elsewhere;
            break;
        }
        return false;
    };
    FileManagerSelection::Reading reading;
    for (const QString& file : paths) {
        // Only the parent folder is resolved, so a chosen link stays the link itself and is judged
        // by where it lies, not by where it leads.
        const QString place = resolvedPlace(file, false);
        if (!isThere(place))
            leftOut.missing.append(file);
        else if (isAllowed(placeOf(place, home, user), place))
            reading.files.append(place);
    }
    // Compared as bytes: Latin-1 gives each byte a character of its own.
    const QString homeBytes = QString::fromLatin1(QFile::encodeName(home));
    const QString userBytes = QString::fromLatin1(qgetenv("USER"));
    QList<QByteArray> unreadablePlaces;
    // Latin-1 keeps the length and the slashes, so placeOf's prefix test works on the raw bytes: a
    // lone byte 0xE9 becomes one character and stays distinct. The UTF-8 conversions here replace
    // such bytes and serve only for the text shown.
    for (const QByteArray& file : unreadable) {
        const QByteArray place = resolvedPlace(file);
        if (!isThere(place))
            leftOut.missing.append(QString::fromUtf8(file));
        else if (isAllowed(placeOf(QString::fromLatin1(place), homeBytes, userBytes),
                           QString::fromUtf8(place)) &&
                 !unreadablePlaces.contains(place))
            unreadablePlaces.append(place);
    }
    if (reading.files.isEmpty()) {
        // What lies inside, if anything, are names that are not UTF-8, which no plan takes: they are
        // why nothing opens.
        refuseHandOver(unreadablePlaces.isEmpty() ? nothingOpenedText(leftOut)
                                                  : unreadableRefusalText(unreadablePlaces));
        return;
    }
    // When presentHandOver refuses, it has shown its own toast, which this one must not follow.
    if (presentHandOver(reading, unreadablePlaces) && !leftOut.isEmpty())
        m_coordinator.showToast(ToastContent::failure(leftOutText(leftOut)));
}

QString RosaceOpening::missingText(const QString& path)
{
    return tr("« %1 » est introuvable : rien n'a été ouvert.").arg(path);
}

QString RosaceOpening::leftOutText(const LeftOut& leftOut)
{
    QStringList parts;
    // The folders that are no place to tidy at once, named.
    QStringList wholes;
    if (leftOut.home)
        wholes.append(tr("ton dossier personnel"));
    for (const QString& folder : leftOut.mediaFolders)
        wholes.append(tr("« %1 »").arg(folder));
    if (!wholes.isEmpty()) {
        // takeLast shortens the list, so the tests for emptiness that follow mean "there was just
        // one" and choose the singular. With the home folder, /mnt and /media/u, the text becomes
        // "ton dossier personnel, « /mnt » et « /media/u »", in the plural.
        const QString last = wholes.takeLast();
        const QString named =
            wholes.isEmpty() ? last : tr("%1 et %2").arg(wholes.join(QStringLiteral(", ")), last);
        parts.append(wholes.isEmpty()
                         ? tr("Laissé de côté : %1, que Quorvane ne range pas d'un coup").arg(named)
                         : tr("Laissés de côté : %1, que Quorvane ne range pas d'un coup").arg(named));
    }
    if (leftOut.elsewhere > 0)
        parts.append(tr("Laissés de côté, hors de ton dossier personnel et des supports amovibles : %1")
                         .arg(leftOut.elsewhere));
    if (!leftOut.missing.isEmpty())
        parts.append(tr("Laissés de côté, introuvables : %1").arg(leftOut.missing.size()));
    return parts.join(QStringLiteral(" · "));
}

QString RosaceOpening::nothingOpenedText(const LeftOut& leftOut)
{
    const bool wholes = leftOut.home || !leftOut.mediaFolders.isEmpty();
    // Counts which of three reasons apply: whole folders, places elsewhere, missing items. Two
    // missing items and one elsewhere give 2, so the general sentence at the end lists both. The
    // home folder together with /mnt gives 1, yet fits none of the single messages, which is why
    // each of them tests its own case again.
    const int kinds = int(wholes) + int(leftOut.elsewhere > 0) + int(!leftOut.missing.isEmpty());
    if (kinds == 1 && leftOut.missing.size() == 1)
        return missingText(leftOut.missing.first());
    if (kinds == 1 && !leftOut.missing.isEmpty())
        return tr("Les %1 éléments choisis sont introuvables : rien n'a été ouvert.")
            .arg(leftOut.missing.size());
    if (kinds == 1 && leftOut.elsewhere > 0)
        return tr("Quorvane ne range que ton dossier personnel et les supports amovibles : rien de ce qui a "
                  "été choisi n'y est.");
    if (kinds == 1 && leftOut.home && leftOut.mediaFolders.isEmpty())
        return placeRefusalText(QDir::homePath(), Place::home);
    if (kinds == 1 && !leftOut.home && leftOut.mediaFolders.size() == 1)
        return placeRefusalText(leftOut.mediaFolders.first(), Place::mediaFolder);
    return tr("Rien n'a été ouvert. %1").arg(leftOutText(leftOut));
}

// Chooses the most precise message that is true of all the paths together; as soon as two of them
// disagree, the general one is returned.
QString RosaceOpening::unreadableRefusalText(const QList<QByteArray>& paths)
{
    // What is unreadable in each path: its own name, or the first folder on it whose name is not
    // UTF-8.
    enum class What
    {
        fileName,
        folderName,
        folderOnPath
    };
    std::optional<What> shared;
    QByteArray folder; // the folder named by folderName or folderOnPath
    for (const QByteArray& path : paths) {
        const QList<QByteArray> parts = path.split('/');
        What what = What::fileName;
        QByteArray named = path;
        // The last part, the item's own name, is not looked at. An absolute path splits into an
        // empty first part, so joining gives the leading slash back: for /home/u/a/b, if "a" is
        // the first name that is not UTF-8, it is found at i = 3 and `named` is /home/u/a.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            if (!isValidUtf8Name(parts[i])) {
                what = What::folderOnPath;
                named = parts.mid(0, i + 1).join('/');
                break;
            }
        }
        struct stat status;
        // stat follows links, so a link to a folder counts as a folder here; when it fails, the
        // item is called a file.
        if (what == What::fileName && ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode))
            what = What::folderName;
        // Folders must be the same one, as the message names it. Files need not be, as theirs
        // names none.
        if (shared && (*shared != what || (what != What::fileName && named != folder)))
            return refusalText(platform::InstanceRequest::Refusal::unreadableName);
        shared = what;
        folder = named;
    }
    const QString name = QString::fromUtf8(folder.mid(folder.lastIndexOf('/') + 1));
    // The default covers an empty list, for which the loop set nothing.
    switch (shared.value_or(What::fileName)) {
    case What::fileName:
        if (paths.size() > 1)
            return tr(
                "Les noms des fichiers choisis ne sont pas lisibles (ce n'est pas de l'UTF-8) : rien n'a été "
                "ouvert. Renomme ces fichiers pour les ranger.");
        return tr("Un nom choisi n'est pas lisible (ce n'est pas de l'UTF-8) : rien n'a été ouvert. Renomme "
                  "ce fichier pour le ranger.");
    case What::folderName:
        return tr("Le nom du dossier « %1 » n'est pas lisible (ce n'est pas de l'UTF-8) : "
                  "rien n'a été ouvert. Renomme ce dossier pour le ranger.")
            .arg(name);
    case What::folderOnPath:
        break;
    }
    return tr("Le nom du dossier « %1 », sur le chemin de ce qui a été choisi, n'est pas lisible "
              "(ce n'est pas de l'UTF-8) : rien n'a été ouvert. Renomme ce dossier pour en ranger le "
              "contenu.")
        .arg(name);
}

void RosaceOpening::refuseHandOver(const QString& reason)
{
    // Busy, the busy toast says why instead.
    if (!m_coordinator.isBusy())
        qCInfo(openingLog).noquote() << "Sélection refusée :" << reason;
    refuse(reason);
}

// The switch has no default, so the compiler can warn when a Place is added without a text.
QString RosaceOpening::placeRefusalText(const QString& folder, Place place)
{
    switch (place) {
    case Place::home:
        return tr(
            "Quorvane ne range pas ton dossier personnel d'un coup : choisis un dossier à l'intérieur.");
    case Place::mediaFolder:
        return tr("Quorvane ne range pas « %1 » d'un coup : choisis un dossier à l'intérieur.").arg(folder);
    case Place::allowed:
    case Place::elsewhere:
        break;
    }
    return tr("Quorvane ne range que ton dossier personnel et les supports amovibles : « %1 » est ailleurs.")
        .arg(folder);
}

// When several panels show, the first in this order gives the reason.
std::optional<QString> RosaceOpening::panelOnScreenRefusal() const
{
    Coordinator& c = m_coordinator;
    if (c.previewPanel()->isVisible())
        return tr("L'aperçu d'un rangement est ouvert : ferme-le d'abord, puis recommence. Rien n'a été "
                  "ouvert.");
    if (c.barPanel()->isVisible())
        return tr("La barre Écrire est ouverte : ferme-la d'abord, puis recommence. Rien n'a été ouvert.");
    if (c.rosacePanel()->isVisible())
        return tr("La rosace est déjà ouverte : ferme-la d'abord, puis recommence. Rien n'a été ouvert.");
    return std::nullopt;
}

void RosaceOpening::refuse(const QString& reason)
{
    Coordinator& c = m_coordinator;
    if (c.isBusy()) {
        c.showBusyToast();
        return;
    }
    c.showToast(ToastContent::failure(reason));
}

QString RosaceOpening::refusalText(platform::InstanceRequest::Refusal refusal)
{
    using Refusal = platform::InstanceRequest::Refusal;
    switch (refusal) {
    case Refusal::unreadableName:
        break;
    case Refusal::tooManyPaths:
        return tr("Trop d'éléments choisis : %1 au plus. Rien n'a été ouvert.")
            .arg(platform::InstanceRequest::maxPaths);
    case Refusal::pathTooLong:
        return tr("Un chemin choisi est trop long : %1 octets au plus. Rien n'a été ouvert.")
            .arg(platform::InstanceRequest::maxPathBytes);
    case Refusal::unknownFolder:
        return tr(
            "Un nom choisi est relatif, mais le dossier d'où il vient n'existe plus ou a un chemin trop "
            "long. Rien n'a été ouvert.");
    }
    // Sent by an earlier version's command line, which did not say whose name it was.
    return tr("Un nom choisi n'est pas lisible (ce n'est pas de l'UTF-8) : rien n'a été ouvert.");
}

// Compares text only, so `path` and `home` must already be resolved. With user "u" and home
// /home/u: /home/u is home, /media/u is mediaFolder, /media/u/disk is allowed, and /home/u2/x is
// elsewhere because a root must be followed by a slash. The home test comes first, so a home
// folder that is also a media root is refused as home. An empty user or home adds no root.
RosaceOpening::Place RosaceOpening::placeOf(const QString& path, const QString& home, const QString& user)
{
    if (!home.isEmpty() && path == home)
        return Place::home;
    QStringList media{QStringLiteral("/mnt")};
    if (!user.isEmpty())
        media << QStringLiteral("/media/%1").arg(user) << QStringLiteral("/run/media/%1").arg(user);
    if (media.contains(path))
        return Place::mediaFolder;
    if (!home.isEmpty())
        media << home;
    for (const QString& root : std::as_const(media)) {
        // The size test refuses a root with nothing after its slash: "/mnt/" has 5 characters,
        // which is not more than 4 + 1.
        if (path.startsWith(root + QLatin1Char('/')) && path.size() > root.size() + 1)
            return Place::allowed;
    }
    return Place::elsewhere;
}

// Resolves the parent folder in bytes, for names a QString could not carry, and leaves the last
// name as it is: /mnt/../etc/x becomes /etc/x when /etc is no link. A path with no slash, or whose
// folder cannot be resolved, comes back unchanged, and the caller's isThere then decides.
QByteArray RosaceOpening::resolvedPlace(const QByteArray& file)
{
    const qsizetype slash = file.lastIndexOf('/');
    if (slash < 0)
        return file;
    char resolved[PATH_MAX];
    // For an item directly under the root, left(0) would be empty, which realpath refuses, hence
    // "/". The temporary array lives until the whole condition is evaluated, so its data is valid
    // during the call.
    if (!::realpath(slash == 0 ? "/" : file.left(slash).constData(), resolved))
        return file;
    const QByteArray folder(resolved);
    // The root already ends with a slash; adding another would give "//x", which placeOf would not
    // match.
    return (folder == "/" ? folder : folder + '/') + file.mid(slash + 1);
}

// For a folder the last name is resolved too; for an item only its parent is, as in the overload
// for bytes. Qt answers with an empty path when the place does not exist, and the path then comes
// back unchanged so that a refusal can name it as it was given.
QString RosaceOpening::resolvedPlace(const QString& path, bool isFolder)
{
    const QFileInfo info(path);
    if (isFolder) {
        const QString resolved = info.canonicalFilePath();
        return resolved.isEmpty() ? path : resolved;
    }
    const QString folder = info.dir().canonicalPath();
    if (folder.isEmpty())
        return path;
    return folder == QLatin1String("/") ? QLatin1Char('/') + info.fileName()
                                        : folder + QLatin1Char('/') + info.fileName();
}

void RosaceOpening::receivePaths(const QStringList& paths, const QList<QByteArray>& unreadable)
{
    // The command line's limits are the link's: a selection the link cannot carry never comes here.
    static_assert(platform::InstanceRequest::maxPaths == SelectionLink::maximumFileCount);
    static_assert(platform::InstanceRequest::maxPathBytes == SelectionLink::maximumPathBytes);
    // The root is the one path the command line gives that no link carries; it is no place to tidy.
    const QString root = QStringLiteral("/");
    QStringList carried = paths;
    // Each root removed counts as one item elsewhere: for "/" and /home/u/a, `roots` is 1, the
    // rosette opens on the second and the toast counts the first.
    const int roots = int(carried.removeAll(root));
    if (carried.isEmpty() && roots > 0 && unreadable.isEmpty()) {
        refuseHandOver(placeRefusalText(root, Place::elsewhere));
        return;
    }
    LeftOut leftOut;
    leftOut.elsewhere = roots;
    // Nothing but names that are not UTF-8, which no link carries: no plan could take any of them,
    // and the toast says whose name is unreadable.
    if (carried.isEmpty() && !unreadable.isEmpty()) {
        // openFiles is reached here without openLink, which would otherwise make this check.
        if (startIdle())
            openFiles({}, unreadable, leftOut);
        return;
    }
    // One folder stands for its contents; anything else is a selection of files.
    std::optional<QString> link;
    // `paths` is tested, not `carried`: a folder chosen together with the root or with an
    // unreadable name is one item of a selection, and does not stand for its contents.
    if (paths.size() == 1 && unreadable.isEmpty() && QFileInfo(paths.first()).isDir())
        link = SelectionLink::urlForFolder(paths.first());
    else
        link = SelectionLink::url(carried);
    // This branch writes its own log line, with the count, and so calls refuse rather than
    // refuseHandOver.
    if (!link) {
        qCInfo(openingLog) << "Sélection reçue vide ou trop grande :" << paths.size() << "élément(s)";
        refuse(refusalText(platform::InstanceRequest::Refusal::tooManyPaths));
        return;
    }
    openLink(*link, leftOut, unreadable);
}

void RosaceOpening::chooseFolderToTidy()
{
    const std::optional<QStringList> chosen = platform::FolderDialog::choose(
        nullptr,
        {tr("Choisis le dossier à ranger. Rien ne bouge tant que tu n'as pas validé le plan."),
         tr("Ouvrir la rosace"), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)});
    // Without a choice nothing changes. A chosen folder is first shown in the file manager, and
    // the rosette follows once that window is active or the second has passed.
    if (chosen)
        openRosace(chosen->constFirst());
}

} // namespace quorvane
