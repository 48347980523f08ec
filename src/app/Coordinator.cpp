#include "app/Coordinator.h"

#include "app/BackgroundWait.h"
#include "app/CommandBarFlow.h"
#include "app/ConversionTable.h"
#include "app/FloatingPanel.h"
#include "app/FoundFileSearch.h"
#include "app/GlobalTemporaryKeys.h"
#include "app/HotKeys.h"
#include "app/MainWindowModel.h"
#include "app/PanelHandOver.h"
#include "app/PetalChoice.h"
#include "app/PetalOutcomes.h"
#include "app/RosaceKeys.h"
#include "app/RosaceOpening.h"
#include "app/RunFlow.h"
#include "app/SearchWindowFlow.h"
#include "app/ShortcutRoles.h"
#include "app/Toasts.h"
#include "app/UndoFlow.h"
#include "app/ViewQuickLook.h"
#include "app/rename/RenameFlow.h"
#include "app/usual/UsualFlow.h"
#include "execution/Executor.h"
#include "execution/Journal.h"
#include "execution/JournalError.h"
#include "execution/documents/DocumentConversion.h"
#include "intelligence/controller/Intelligence.h"
#include "platform/ActiveWindowWatcher.h"
#include "platform/FileManagerIntegration.h"
#include "platform/SideCopy.h"
#include "platform/StartupWork.h"
#include "platform/SystemClock.h"
#include "platform/UnavailableGlobalKeys.h"
#include "platform/desktop/Announcer.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/preview/RunProgress.h"
#include "ui/preview/ToastCapsule.h"
#include "ui/preview/ToastView.h"
#include "ui/rosette/PetalLayoutStore.h"
#include "ui/rosette/RosaceModel.h"
#include "ui/rosette/RosaceView.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>

namespace quorvane {

Q_LOGGING_CATEGORY(coordinatorLog, "quorvane.coordinateur")

namespace {

const char* journalReasonName(JournalError::Reason reason)
{
    switch (reason) {
    case JournalError::Reason::cannotOpen:
        return "ouverture impossible";
    case JournalError::Reason::notAJournal:
        return "ce n'est pas un Historique";
    case JournalError::Reason::newerSchema:
        return "Historique d'une version plus récente";
    case JournalError::Reason::statementFailed:
        return "requête refusée";
    case JournalError::Reason::invalidRow:
        return "ligne illisible";
    case JournalError::Reason::stepNotFound:
        return "étape introuvable";
    }
    return "";
}

} // namespace

Coordinator::Coordinator(const ShellBackends& backends, QObject* parent)
    : QObject(parent)
    , m_backends(backends)
    , m_layout(readStoredLayout())
    , m_rosace(new RosaceModel(rosacePetals(m_layout), this))
    , m_rosacePanel(new FloatingPanel(true, false, QStringLiteral("Quorvane — rosace")))
    , m_previewPanel(new FloatingPanel(true, true, QStringLiteral("Quorvane — aperçu")))
    , m_resultsPanel(new FloatingPanel(true, true, QStringLiteral("Quorvane — résultats")))
    , m_toastPanel(new FloatingPanel(false, false, QStringLiteral("Quorvane — message")))
    , m_quickLookPanel(new FloatingPanel(false, true, QStringLiteral("Quorvane — coup d'œil")))
    , m_barPanel(new FloatingPanel(true, false, QStringLiteral("Quorvane — commande")))
    , m_whenIdle(new IdleList([this] { return isBusy(); }, this))
    , m_backgroundWait(std::make_unique<BackgroundWait>(*this))
    , m_systemClock(m_backends.clock ? nullptr : std::make_unique<platform::SystemClock>())
    , m_runFlow(
          new RunFlow(*this, m_backends.clock ? *m_backends.clock : *m_systemClock, m_backends.statistics))
    , m_undoFlow(new UndoFlow(*this, m_backends.statistics))
    , m_extensionChoices(quorvane::extensionChoices(ConversionFamily::images))
    , m_petalOutcomes(std::make_unique<PetalOutcomes>(*this))
    , m_petalChoice(std::make_unique<PetalChoice>(*this))
    , m_usualFlow(std::make_unique<UsualFlow>(*this))
    , m_renameFlow(std::make_unique<RenameFlow>(*this))
    , m_rosaceKeys(std::make_unique<RosaceKeys>(*this))
    , m_noGlobalKeys(m_backends.globalKeys ? nullptr : std::make_unique<platform::UnavailableGlobalKeys>())
    , m_hotKeys(new HotKeys(m_backends.globalKeys ? *m_backends.globalKeys : *m_noGlobalKeys,
                            m_backends.keyboardLayout, this))
    , m_shortcutRoles(new ShortcutRoles(*m_hotKeys, m_backends.settings, this))
    , m_globalTemporaryKeys(m_backends.temporaryKeys ? nullptr
                                                     : std::make_unique<GlobalTemporaryKeys>(*m_hotKeys))
    , m_toasts(new Toasts(*this, m_backends.clock ? *m_backends.clock : *m_systemClock,
                          m_backends.temporaryKeys ? m_backends.temporaryKeys : m_globalTemporaryKeys.get()))
    , m_opening(new RosaceOpening(*this, m_backends.fileManagerSelection, m_backends.fileManagerWindows,
                                  m_backends.statistics))
    , m_foundFileSearch(new FoundFileSearch(*this))
    , m_commandBar(new CommandBarFlow(*this))
    , m_quickLook(m_backends.quickLook ? nullptr : std::make_unique<ViewQuickLook>())
    , m_searchWindow(
          new SearchWindowFlow(*this, m_backends.quickLook ? m_backends.quickLook : m_quickLook.get()))
{
    connect(m_whenIdle, &IdleList::changed, this, &Coordinator::whenIdleChanged);
    connect(m_shortcutRoles, &ShortcutRoles::activated, this, [this](ShortcutRole role) {
        if (role == ShortcutRole::rosace)
            toggleRosace();
        else
            toggleSearch();
    });
    // The panels hand the keyboard to one another, and take it from other applications, through one
    // hand-over (it outlives them: it goes with the coordinator's children).
    auto* handOver = new PanelHandOver(m_backends.panelWindows, this);
    for (FloatingPanel* panel :
         {m_rosacePanel, m_previewPanel, m_resultsPanel, m_toastPanel, m_quickLookPanel, m_barPanel}) {
        panel->setTranslucency(m_backends.translucency);
        panel->setHandOver(handOver);
    }
    handOver->setActiveWindows(m_backends.activeWindows);
    // The preview stays while the keyboard is merely nowhere: the person may be reading it with the
    // pointer elsewhere.
    m_previewPanel->setKeptUntilAnotherApplication(true);
    // Ctrl+Z and Escape go as soon as another application becomes active.
    if (m_backends.activeWindows) {
        connect(m_backends.activeWindows, &platform::ActiveWindowWatcher::otherApplicationActivated, this,
                &Coordinator::applicationActivated);
    }
}

Coordinator::~Coordinator()
{
    // A run or an undo under way ends before the coordinator's fields go.
    delete m_runFlow;
    delete m_undoFlow;
    if (m_analysis)
        m_analysis->cancel();
    // The panels are top-level windows: they go with the coordinator.
    for (FloatingPanel* panel :
         {m_rosacePanel, m_previewPanel, m_resultsPanel, m_toastPanel, m_quickLookPanel, m_barPanel})
        delete panel;
}

template <typename T>
void Coordinator::store(T& field, const T& value, void (Coordinator::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
}

// ---- Start ------------------------------------------------------------------------------------------

void Coordinator::start()
{
    if (m_isStarted)
        return;
    m_isStarted = true;
    emit isStartedChanged();

    // The rosette's petals and their outlines take a while to make: the tray icon shows first, and
    // they are made after it, or at once by whatever needs them before that.
    platform::StartupWork::add(this, [this] { rosacePanel(); });

    // Every handler holds the coordinator weakly: once it is gone, keys are not consumed and the
    // rest does nothing.
    QPointer<Coordinator> weak(this);
    // The rosette's and the preview's keys come to their handlers before any widget in the panel
    // sees them; Ctrl keys come once, before the edit actions.
    const auto rosaceKey = [weak](QKeyEvent* event) { return weak && weak->handleRosaceKey(event); };
    m_rosacePanel->setOnKeyDownBeforeField(rosaceKey);
    m_rosacePanel->setOnKeyDown(rosaceKey);
    const auto previewKey = [weak](QKeyEvent* event) { return weak && weak->handlePreviewKey(event); };
    m_previewPanel->setOnKeyDownBeforeField(previewKey);
    m_previewPanel->setOnKeyDown(previewKey);
    connect(m_previewPanel, &FloatingPanel::resignedKey, this,
            [this] { m_opening->panelLostKeyboard(m_previewPanel, [this] { previewLostKey(); }); });
    connect(m_rosace, &RosaceModel::petalChosen, this, [this](int index) {
        reportPetalChosen(index);
        choosePetal(index);
    });
    connect(m_rosace, &RosaceModel::groupOpenRequested, this, &Coordinator::openFormatChooser);
    connect(m_rosace, &RosaceModel::subPetalChosen, this, &Coordinator::chooseConversion);
    m_rosace->setGroupPetal(m_layout.petalOf(PetalItem::action(PetalAction::extensions)));
    connect(m_rosacePanel, &FloatingPanel::resignedKey, this,
            [this] { m_opening->panelLostKeyboard(m_rosacePanel, [this] { closePanels(true); }); });
    connect(m_rosace, &RosaceModel::writeRequested, this, [this] { openBar(QString()); });
    // The command bar's and the search window's keys come before their fields'; Ctrl keys once.
    const auto barKey = [weak](QKeyEvent* event) { return weak && weak->barKeyDown(event); };
    m_barPanel->setOnKeyDownBeforeField(barKey);
    m_barPanel->setOnKeyDown(barKey);
    connect(m_barPanel, &FloatingPanel::resignedKey, this,
            [this] { m_opening->panelLostKeyboard(m_barPanel, [this] { closeBar(); }); });
    m_resultsPanel->setOnKeyDownBeforeField(
        [weak](QKeyEvent* event) { return weak && weak->resultsFieldKeyDown(event); });
    m_resultsPanel->setOnKeyDown([weak](QKeyEvent* event) { return weak && weak->resultsKeyDown(event); });
    connect(m_resultsPanel, &FloatingPanel::resignedKey, this, &Coordinator::closeSearch);
    // A click in another application cannot be watched on X11 without grabbing the pointer; the
    // panels close when they lose the keyboard instead.

    openJournal();
    restoreUndoableRun();
    refreshFinderExtensionEnabled();
    m_shortcutRoles->registerShortcuts();
}

FloatingPanel* Coordinator::rosacePanel()
{
    if (m_isStarted && !m_hasRosaceView) {
        m_hasRosaceView = true;
        m_rosacePanel->setContent(new RosaceView(m_rosace));
    }
    return m_rosacePanel;
}

void Coordinator::openJournal()
{
    if (m_backends.journalPath.isEmpty()) {
        qCWarning(coordinatorLog) << "Dossier de l'application introuvable : l'Historique ne s'ouvrira pas.";
        return;
    }
    std::shared_ptr<Journal> journal;
    try {
        journal = std::make_shared<Journal>(m_backends.journalPath);
    } catch (const JournalError& error) {
        qCWarning(coordinatorLog).noquote()
            << QStringLiteral("L'Historique %1 n'a pas pu s'ouvrir : %2 (SQLite %3).")
                   .arg(m_backends.journalPath, QString::fromUtf8(journalReasonName(error.reason)))
                   .arg(error.sqliteCode);
        return;
    }
    m_executor = std::make_shared<Executor>(journal, allConversions());
    emit executorChanged();

    // Temporary copies a crash left behind go in the background; a run or an undo started
    // meanwhile waits for the journal's lock inside the executor.
    QThreadPool::globalInstance()->start(
        [executor = m_executor] {
            try {
                executor->recoverInterruptedSteps();
            } catch (const std::exception& error) {
                qCWarning(coordinatorLog) << "Reprise après interruption impossible :" << error.what();
            }
        },
        QThread::LowPriority);
}

void Coordinator::restoreUndoableRun()
{
    if (!m_executor)
        return;
    try {
        const std::optional<Run> latest = m_executor->journal().latestRun();
        // Only the newest run counts. One that completed nothing (every operation failed, or a
        // crash before the first one) has nothing to undo.
        if (latest && !latest->undoneAt && !m_executor->journal().items(latest->id).isEmpty())
            setUndoableRun(UndoableRun{latest->id, std::nullopt, std::nullopt});
    } catch (const JournalError&) {
        // No undo offered; nothing to tell.
    }
}

// ---- Fields -----------------------------------------------------------------------------------------

void Coordinator::setUndoableRun(const std::optional<UndoableRun>& run)
{
    m_undoableRun = run;
    emit undoableRunChanged();
}

void Coordinator::setFinderExtensionEnabled(bool enabled)
{
    store(m_isFinderExtensionEnabled, enabled, &Coordinator::isFinderExtensionEnabledChanged);
}

void Coordinator::setHistoryChanges(qint64 changes)
{
    store(m_historyChanges, changes, &Coordinator::historyChangesChanged);
}

void Coordinator::setSelection(const QStringList& paths)
{
    setSelection(paths, {});
}

void Coordinator::setSelection(const QStringList& paths, const QList<QByteArray>& unreadable)
{
    if (m_selection == paths && m_unreadableSelection == unreadable)
        return;
    m_selection = paths;
    m_unreadableSelection = unreadable;
    emit selectionChanged();
}

void Coordinator::setPreview(PlanPreviewModel* preview)
{
    if (m_preview == preview)
        return;
    m_preview = preview;
    emit previewChanged();
}

void Coordinator::setPreviewAction(const std::optional<RuleAction>& action)
{
    store(m_previewAction, action, &Coordinator::previewActionChanged);
}

void Coordinator::setRun(const std::optional<Task>& run)
{
    store(m_run, run, &Coordinator::runChanged);
    flushWhenIdle();
}

void Coordinator::setUndoing(bool undoing)
{
    store(m_isUndoing, undoing, &Coordinator::isUndoingChanged);
    flushWhenIdle();
}

void Coordinator::setToastDismissal(const std::optional<Task>& task)
{
    store(m_toastDismissal, task, &Coordinator::toastDismissalChanged);
}

void Coordinator::setSelectionRead(const std::optional<Task>& task)
{
    store(m_selectionRead, task, &Coordinator::selectionReadChanged);
}

void Coordinator::setAnalysis(const std::optional<Task>& task)
{
    store(m_analysis, task, &Coordinator::analysisChanged);
}

void Coordinator::setPendingChoice(std::optional<int> index)
{
    store(m_pendingChoice, index, &Coordinator::pendingChoiceChanged);
}

void Coordinator::setPendingConversion(std::optional<int> index)
{
    store(m_pendingConversion, index, &Coordinator::pendingConversionChanged);
}

void Coordinator::setUsualAnalysis(const std::optional<Task>& task)
{
    store(m_usualAnalysis, task, &Coordinator::usualAnalysisChanged);
}

void Coordinator::setUsualPending(bool pending)
{
    store(m_isUsualPending, pending, &Coordinator::isUsualPendingChanged);
}

void Coordinator::setUsual(const std::optional<Usual>& usual)
{
    store(m_usual, usual, &Coordinator::usualChanged);
}

void Coordinator::setRenameNames(const std::optional<QHash<QString, QString>>& names)
{
    store(m_renameNames, names, &Coordinator::renameNamesChanged);
}

void Coordinator::setRenameAnalysis(const std::optional<Task>& task)
{
    store(m_renameAnalysis, task, &Coordinator::renameAnalysisChanged);
}

void Coordinator::setRenamePending(bool pending)
{
    store(m_isRenamePending, pending, &Coordinator::isRenamePendingChanged);
}

void Coordinator::setWaitingInBackground(bool waiting)
{
    store(m_isWaitingInBackground, waiting, &Coordinator::isWaitingInBackgroundChanged);
}

void Coordinator::setSelectionLabel(const QString& label)
{
    store(m_selectionLabel, label, &Coordinator::selectionLabelChanged);
}

Intelligence& Coordinator::intelligence() const
{
    return m_backends.intelligence ? *m_backends.intelligence : Intelligence::shared();
}

bool Coordinator::canConvertDocuments() const
{
    return m_backends.canConvertDocuments ? m_backends.canConvertDocuments() : documentConversionAvailable();
}

void Coordinator::setExtensionChoices(const QList<ExtensionChoice>& choices)
{
    store(m_extensionChoices, choices, &Coordinator::extensionChoicesChanged);
}

void Coordinator::setToSortActivities(const QHash<Path, ToSort::Activity>& activities)
{
    store(m_toSortActivities, activities, &Coordinator::toSortActivitiesChanged);
}

// ---- Petal outcomes ---------------------------------------------------------------------------------

void Coordinator::storeOutcome(const RuleAction& action, const Outcome& outcome)
{
    m_outcomes.insert(action, outcome);
    emit outcomesChanged();
}

void Coordinator::clearOutcomes()
{
    if (m_analysis)
        m_analysis->cancel();
    if (!m_outcomes.isEmpty()) {
        m_outcomes.clear();
        emit outcomesChanged();
    }
    ++m_analysisGeneration;
    emit analysisGenerationChanged();
}

void Coordinator::analyseOutcomes(const QList<Path>& files)
{
    m_petalOutcomes->analyse(files);
}

void Coordinator::applyOutcome(const std::optional<Proposal>& proposal, const RuleAction& action,
                               qint64 generation)
{
    m_petalOutcomes->apply(proposal, action, generation);
}

std::optional<RuleAction> Coordinator::ruleAction(int petal) const
{
    return m_petalOutcomes->ruleAction(petal);
}

std::optional<int> Coordinator::petalIndex(const RuleAction& action) const
{
    return m_petalOutcomes->petalIndex(action);
}

// ---- Petal choice, conversions and preview ----------------------------------------------------------

void Coordinator::reportPetalChosen(int index)
{
    m_petalChoice->reportPetalChosen(index);
}

void Coordinator::choosePetal(int index)
{
    m_petalChoice->choosePetal(index);
}

void Coordinator::openFormatChooser()
{
    m_petalChoice->openFormatChooser();
}

void Coordinator::chooseConversion(int index)
{
    m_petalChoice->chooseConversion(index);
}

void Coordinator::applyConversionOutcome(const std::optional<Proposal>& proposal, const RuleAction& action)
{
    m_petalChoice->applyConversionOutcome(proposal, action);
}

void Coordinator::showPreview(const PlanPreviewContent& content, const std::optional<RuleAction>& action)
{
    m_petalChoice->showPreview(content, action);
    connect(m_preview, &PlanPreviewModel::closeRequested, this, &Coordinator::closePreview);
    connect(m_preview, &PlanPreviewModel::validated, this, &Coordinator::startRun);
    // Queued: the menu is modal, and the row that asked may be rebuilt by the choice.
    connect(m_preview, &PlanPreviewModel::destinationChangeRequested, this, &Coordinator::chooseDestination,
            Qt::QueuedConnection);
    m_rosaceKeys->previewShown(*m_preview);
}

QHash<Path, RowNote> Coordinator::toSortNotes(const QList<FileOperation>& operations) const
{
    return m_petalChoice->toSortNotes(operations);
}

RosacePetal Coordinator::conversionPetal(const ExtensionChoice& choice) const
{
    return m_petalChoice->conversionPetal(choice);
}

// ---- Usual folders and renaming by content ----------------------------------------------------------

void Coordinator::useUsualDestinations()
{
    m_usualFlow->useUsualDestinations();
}

void Coordinator::showUsualPreview(const Usual& usual)
{
    m_usualFlow->showUsualPreview(usual);
}

std::optional<PlanPreviewContent> Coordinator::usualPreviewContent(const Usual& usual) const
{
    return m_usualFlow->usualPreviewContent(usual);
}

void Coordinator::showModelMissing()
{
    m_usualFlow->showModelMissing();
}

void Coordinator::chooseDestination(const Path& file)
{
    m_usualFlow->chooseDestination(file);
}

void Coordinator::renameByContent()
{
    m_renameFlow->renameByContent();
}

void Coordinator::showRenamePreview(const QHash<Path, QString>& names)
{
    m_renameFlow->showRenamePreview(names);
}

void Coordinator::offerPack(const QList<SkippedFile>& skipped)
{
    m_renameFlow->offerPack(skipped);
}

// ---- Idle list, busy rule and closing the rosette ---------------------------------------------------

void Coordinator::performWhenIdle(IdleList::Action action)
{
    m_whenIdle->perform(std::move(action));
}

void Coordinator::flushWhenIdle()
{
    m_whenIdle->flush();
}

bool Coordinator::isBusyOrShowingPanel() const
{
    return isBusy() || m_rosacePanel->isVisible() || m_previewPanel->isVisible() || m_barPanel->isVisible() ||
           m_resultsPanel->isVisible();
}

void Coordinator::closePanels(bool keepPendingWork)
{
    // An open preview or command bar still depends on the selection's work.
    const bool nothingDependsOnTheWork = !m_preview && !bar();
    if (keepPendingWork && nothingDependsOnTheWork) {
        if (const std::optional<QString> title = pendingWorkTitle()) {
            m_rosacePanel->hide();
            startBackgroundWait(*title);
            return;
        }
    }
    setPendingChoice(std::nullopt);
    setPendingConversion(std::nullopt);
    if (nothingDependsOnTheWork) {
        if (m_selectionRead)
            m_selectionRead->cancel();
        if (m_analysis)
            m_analysis->cancel();
        // Names already proposed stay for a later preview.
        if (!m_renameNames)
            cancelRenameAnalysis();
    }
    m_rosacePanel->hide();
}

void Coordinator::setScopeAction(const std::optional<RosaceModel::ScopeAction>& action,
                                 std::function<void()> perform)
{
    m_opening->setScopeAction(action, std::move(perform));
}

std::optional<QString> Coordinator::pendingWorkTitle() const
{
    return m_backgroundWait->pendingWorkTitle();
}

void Coordinator::startBackgroundWait(const QString& title)
{
    m_backgroundWait->start(title);
}

void Coordinator::stopBackgroundWait()
{
    m_backgroundWait->stop();
}

void Coordinator::cancelRenameAnalysis()
{
    m_backgroundWait->cancelRenameAnalysis();
}

void Coordinator::endBackgroundWaitIfDone()
{
    m_backgroundWait->endIfDone();
}

// ---- Petal layout -----------------------------------------------------------------------------------

PetalLayout Coordinator::loadPetalLayout(const QSettings& settings)
{
    return PetalLayoutStore::load(settings);
}

PetalLayout Coordinator::readStoredLayout()
{
    if (!m_backends.settings)
        return PetalLayout::defaultLayout();
    QSettings& settings = *m_backends.settings;
    // Nothing has written the settings yet (what is set reaches the file at a sync or a turn of the
    // event loop, both to come): a file that did not read whole is still as it was found. Its first
    // write keeps only what could be read of it, so it goes beside itself first.
    if (settings.status() == QSettings::FormatError) {
        m_layoutStorageNotice.settingsDamaged = true;
        const QFileInfo file(settings.fileName());
        QFile damaged(file.filePath());
        if (damaged.open(QIODevice::ReadOnly)) {
            const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
            if (const auto copy =
                    platform::SideCopy::keep(damaged.readAll(), file.absolutePath(),
                                             file.completeBaseName() + QStringLiteral("-illisible"), suffix))
                m_layoutStorageNotice.settingsCopy = *copy;
        }
        qCWarning(coordinatorLog).noquote()
            << "Le fichier de réglages" << file.filePath() << "n'a pas pu être lu en entier ; copie gardée :"
            << (m_layoutStorageNotice.settingsCopy.isEmpty() ? QStringLiteral("aucune")
                                                             : m_layoutStorageNotice.settingsCopy);
    }
    const PetalLayoutStore::Loaded loaded = PetalLayoutStore::read(settings);
    m_layoutStorageNotice.leftOutActions = int(loaded.leftOutActions.size());
    m_layoutStorageNotice.layoutUnreadable = !loaded.unreadable.isEmpty();
    for (const QString& why : loaded.leftOutActions)
        qCWarning(coordinatorLog).noquote() << "Action de la rosace enregistrée laissée de côté :" << why;
    if (!loaded.unreadable.isEmpty())
        qCWarning(coordinatorLog).noquote()
            << "La rosace enregistrée n'a pas pu être lue, celle de départ la remplace :"
            << loaded.unreadable;
    return loaded.layout;
}

QList<RosacePetal> Coordinator::rosacePetals(const PetalLayout& layout)
{
    QList<RosacePetal> petals;
    petals.reserve(layout.items.size());
    for (const PetalItem& item : layout.items)
        petals.append(RosacePetal::fromItem(item, layout, false));
    return petals;
}

void Coordinator::setLayout(const PetalLayout& layout)
{
    if (m_backends.settings) {
        const PetalLayoutStore::Saved saved = PetalLayoutStore::save(*m_backends.settings, layout);
        if (!saved.keptAside.isEmpty()) {
            qCWarning(coordinatorLog).noquote()
                << "La rosace enregistrée, qui ne se lisait pas en entier, est gardée dans"
                << saved.keptAside;
            LayoutStorageNotice notice = m_layoutStorageNotice;
            notice.layoutCopy = saved.keptAside;
            store(m_layoutStorageNotice, notice, &Coordinator::layoutStorageNoticeChanged);
        }
        // A layout that cannot be stored is not taken: the rosette and the editor stay on the stored one.
        if (saved.outcome != PetalLayoutStore::Outcome::saved) {
            qCWarning(coordinatorLog) << "La composition de la rosace n'a pas pu être enregistrée.";
            emit layoutNotSaved();
            return;
        }
    }
    m_rosace->setSubRing(std::nullopt);
    setPendingConversion(std::nullopt);
    QList<RosacePetal> petals;
    petals.reserve(layout.items.size());
    for (const PetalItem& item : layout.items) {
        const qsizetype before = m_layout.items.indexOf(item);
        const bool enabled =
            before >= 0 && before < m_rosace->petals().size() && m_rosace->petals()[before].isEnabled;
        petals.append(RosacePetal::fromItem(item, layout, enabled));
    }
    m_rosace->setPetals(petals);
    store(m_layout, layout, &Coordinator::layoutChanged);
    m_rosace->setGroupPetal(layout.petalOf(PetalItem::action(PetalAction::extensions)));
    m_rosace->setHighlighted(std::nullopt);
    setPendingChoice(std::nullopt);
    if (m_rosacePanel->isVisible())
        closePanels(false);
}

// ---- Gestures ---------------------------------------------------------------------------------------

bool Coordinator::bringModalDialogForward()
{
    // A dialog of ours that waits for an answer holds every other window of ours: a panel shown
    // now could not take the keyboard, and would stay behind once the dialog went. The dialog comes
    // forward instead, so that the person sees what waits for them; the key does nothing more.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && window->windowModality() == Qt::ApplicationModal) {
            qCDebug(panelsLog) << "no panel: the dialog" << window->windowTitle() << "waits for an answer";
            window->raise();
            window->activateWindow();
            return true;
        }
    }
    return false;
}

void Coordinator::toggleRosace()
{
    if (bringModalDialogForward())
        return;
    m_opening->toggle();
}

void Coordinator::readSelection()
{
    m_opening->readSelection();
}

void Coordinator::placeRosace(bool replayEntrance)
{
    m_opening->place(replayEntrance);
}

void Coordinator::resetPetals()
{
    m_opening->resetPetals();
}

void Coordinator::showSelection(const platform::FileManagerSelection::Reading& reading,
                                const QList<QByteArray>& unreadable)
{
    m_opening->showSelection(reading, unreadable);
}

bool Coordinator::openRosace(const QString& folder, const QPoint& at, RosaceSource source)
{
    return m_opening->openRosace(folder, at, source);
}

void Coordinator::openRosace(const QString& folder)
{
    m_opening->openRosace(folder);
}

void Coordinator::chooseFolderToTidy()
{
    m_opening->chooseFolderToTidy();
}

void Coordinator::whenFileManagerActive(const std::function<void()>& prepare, std::function<void()> action)
{
    m_opening->whenFileManagerActive(prepare, std::move(action));
}

void Coordinator::handle(const QString& link)
{
    m_opening->handleLink(link);
}

void Coordinator::receivePaths(const QStringList& paths, const QList<QByteArray>& unreadable)
{
    if (unreadable.isEmpty())
        qCInfo(coordinatorLog) << "Sélection reçue du gestionnaire de fichiers :" << paths.size()
                               << "élément(s)";
    else
        qCInfo(coordinatorLog) << "Sélection reçue du gestionnaire de fichiers :"
                               << paths.size() + unreadable.size() << "élément(s), dont" << unreadable.size()
                               << "au nom qui n'est pas de l'UTF-8";
    m_opening->receivePaths(paths, unreadable);
}

void Coordinator::refuseSelection(const QString& reason)
{
    qCInfo(coordinatorLog) << "Sélection refusée par la ligne de commande :" << reason;
    m_opening->refuse(reason);
}

// ---- Toasts -----------------------------------------------------------------------------------------

void Coordinator::showToast(const ToastContent& content, bool undoable, std::function<void()> resume)
{
    m_toasts->show(content, undoable, std::move(resume));
}

void Coordinator::placeToast(ToastCapsule* toast, const QString& announcement)
{
    m_toasts->place(toast, announcement);
}

void Coordinator::showBusyToast()
{
    m_toasts->showBusy();
}

void Coordinator::packDownloadFinished(const ModelProgress& pack)
{
    m_toasts->packDownloadFinished(pack);
}

bool Coordinator::hasUndoHotKey() const
{
    return m_toasts->hasUndoKey();
}

bool Coordinator::hasStopHotKey() const
{
    return m_toasts->hasStopKey();
}

void Coordinator::releaseUndoHotKey()
{
    m_toasts->releaseUndoKey();
}

void Coordinator::releaseStopHotKey()
{
    m_toasts->releaseStopKey();
}

void Coordinator::registerStopHotKey(std::function<void()> stop)
{
    m_toasts->grabStopKey(std::move(stop));
}

bool Coordinator::holdToast(std::function<void()> show, double seconds)
{
    return m_runFlow->holdToast(std::move(show), seconds);
}

void Coordinator::applicationActivated(bool returned)
{
    // The window the file manager was asked to open is no other application: the panel that has
    // the keyboard (or had it last) takes it back, and the toast's keys stay.
    FloatingPanel* panel = nullptr;
    for (FloatingPanel* shown : {m_previewPanel, m_barPanel, m_rosacePanel, m_resultsPanel}) {
        if (shown->isVisible()) {
            panel = shown;
            break;
        }
    }
    if (m_opening->keepsKeyboardFromFileManager(panel))
        return;
    // A panel whose keyboard went elsewhere without Qt telling (lent to a window of ours that then
    // closed) hears it now; Qt's news may also have come first, and waited for this.
    for (FloatingPanel* shown : {m_previewPanel, m_barPanel, m_rosacePanel, m_resultsPanel})
        shown->otherApplicationActivated();
    if (!returned) {
        releaseUndoHotKey();
        releaseStopHotKey();
    }
    refreshFinderExtensionEnabled();
}

void Coordinator::refreshFinderExtensionEnabled()
{
    if (m_backends.fileManagerIntegration && m_backends.fileManager)
        setFinderExtensionEnabled(m_backends.fileManagerIntegration->isInstalled(*m_backends.fileManager));
}

void Coordinator::fileManagerFound(platform::FileManagerIntegration::FileManager manager)
{
    if (m_backends.fileManager)
        return;
    m_backends.fileManager = manager;
    emit fileManagerChanged();
    refreshFinderExtensionEnabled();
}

void Coordinator::installContextAction()
{
    if (!m_backends.fileManagerIntegration)
        return;
    // No file manager known at launch: the one the desktop names now (looked for again meanwhile).
    if (!m_backends.fileManager) {
        using platform::FileManagerIntegration;
        m_backends.fileManager =
            FileManagerIntegration::detect(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), {});
        if (!m_backends.fileManager)
            m_backends.fileManager =
                FileManagerIntegration::detect({}, FileManagerIntegration::folderHandler());
        if (m_backends.fileManager)
            emit fileManagerChanged();
    }
    const auto failure = m_backends.fileManager
                             ? m_backends.fileManagerIntegration->install(*m_backends.fileManager)
                             : std::optional(platform::FileManagerIntegration::Failure::cannotWrite);
    if (failure)
        qCWarning(coordinatorLog) << "« Ranger avec Quorvane » n'a pas pu s'installer :" << int(*failure);
    store(m_couldNotInstallContextAction, failure.has_value(),
          &Coordinator::couldNotInstallContextActionChanged);
    refreshFinderExtensionEnabled();
}

platform::Clock& Coordinator::clock() const
{
    return m_backends.clock ? *m_backends.clock : *m_systemClock;
}

void Coordinator::announce(const QString& text)
{
    if (m_backends.announcer && !text.isEmpty())
        m_backends.announcer->announce(text, platform::Announcer::Priority::high);
}

// ---- Run and undo -----------------------------------------------------------------------------------

void Coordinator::startRun()
{
    m_runFlow->startRun();
}

void Coordinator::stopRun()
{
    m_runFlow->stopRun();
}

void Coordinator::closePreview()
{
    m_runFlow->closePreview();
}

RunProgress* Coordinator::runProgress() const
{
    return m_runFlow->runProgress();
}

bool Coordinator::undo(std::int64_t runID, bool restoringModified)
{
    return m_undoFlow->undo(runID, restoringModified);
}

void Coordinator::undoLastRun()
{
    m_undoFlow->undoLastRun();
}

// ---- Keys of the rosette and the preview ------------------------------------------------------------

bool Coordinator::handleRosaceKey(QKeyEvent* event)
{
    return m_rosaceKeys->handleRosaceKey(*event);
}

bool Coordinator::handlePreviewKey(QKeyEvent* event)
{
    return m_rosaceKeys->handlePreviewKey(*event);
}

void Coordinator::toggleQuickLook()
{
    m_rosaceKeys->toggleQuickLook();
}

void Coordinator::previewLostKey()
{
    m_rosaceKeys->previewLostKey();
}

// ---- Command bar, found files and the search window -------------------------------------------------

MainWindowModel& Coordinator::mainWindow() const
{
    return m_backends.mainWindow ? *m_backends.mainWindow : MainWindowModel::shared();
}

CommandBarModel* Coordinator::bar() const
{
    return m_commandBar->bar();
}

void Coordinator::openBar(const QString& text)
{
    m_commandBar->openBar(text);
}

void Coordinator::closeBar()
{
    m_commandBar->closeBar();
}

void Coordinator::dismissBar()
{
    m_commandBar->dismissBar();
}

bool Coordinator::barKeyDown(QKeyEvent* event)
{
    return m_commandBar->barKeyDown(*event);
}

std::shared_ptr<CommandMatcher> Coordinator::currentMatcher()
{
    return m_commandBar->currentMatcher();
}

void Coordinator::launchFromBar(PetalAction action)
{
    m_commandBar->launchFromBar(action);
}

void Coordinator::searchFromBar(const QString& text)
{
    m_commandBar->searchFromBar(text);
}

void Coordinator::saveAsPetal(const QString& text)
{
    m_commandBar->saveAsPetal(text);
}

void Coordinator::revealFromBar(const Path& file)
{
    m_commandBar->revealFromBar(file);
}

QMap<PetalAction, QString> Coordinator::unavailableReasons() const
{
    return m_commandBar->unavailableReasons();
}

void Coordinator::startDelayedSearch(const SearchRequest& request, const QString& text,
                                     std::function<void(const FoundFiles&)> deliver)
{
    m_foundFileSearch->startDelayedSearch(request, text, std::move(deliver));
}

void Coordinator::cancelSearches()
{
    m_foundFileSearch->cancel();
}

QStringList Coordinator::searchScopes() const
{
    return m_foundFileSearch->searchScopes();
}

void Coordinator::actOnFiles(const QList<Path>& files)
{
    m_foundFileSearch->actOnFiles(files);
}

void Coordinator::prepareRosace(const QList<Path>& files)
{
    m_foundFileSearch->prepareRosace(files);
}

bool Coordinator::analyseFoundFiles()
{
    return m_foundFileSearch->analyseFoundFiles();
}

SearchResultsModel* Coordinator::results() const
{
    return m_searchWindow->results();
}

void Coordinator::toggleSearch()
{
    if (bringModalDialogForward())
        return;
    m_searchWindow->toggleSearch();
}

void Coordinator::showResults(const FoundFiles& found, ActGroup filter, QScreen* screen, bool editing)
{
    m_searchWindow->showResults(found, filter, screen, editing);
}

std::optional<SearchResultsAction> Coordinator::resultsAction(int index) const
{
    return m_searchWindow->resultsAction(index);
}

void Coordinator::actWithPetal(int index, const QList<Path>& files)
{
    m_searchWindow->actWithPetal(index, files);
}

void Coordinator::searchFromResults(const QString& text)
{
    m_searchWindow->searchFromResults(text);
}

void Coordinator::hideSearch()
{
    m_searchWindow->hideSearch();
}

void Coordinator::closeSearch()
{
    m_searchWindow->closeSearch();
}

bool Coordinator::resultsKeyDown(QKeyEvent* event)
{
    return m_searchWindow->resultsKeyDown(*event);
}

bool Coordinator::resultsFieldKeyDown(QKeyEvent* event)
{
    return m_searchWindow->resultsFieldKeyDown(*event);
}

void Coordinator::showQuickLook(const Path& file, QWidget* anchor)
{
    m_searchWindow->showQuickLook(file, anchor);
}

void Coordinator::hideQuickLook()
{
    m_searchWindow->hideQuickLook();
}

} // namespace quorvane
