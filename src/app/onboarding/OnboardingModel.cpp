/*
 * Decides whether the first-run window opens, owns it while it is open, and keeps the current page
 * and the file manager's state. showIfNeeded() defers to showWindow(), which builds the window,
 * watches it through an event filter and counts it as open; the close event leads to
 * windowWillClose(), which undoes this. Page changes come in through setFlow() and go out as
 * signals and statistics. File manager checks run on pool threads, and their answers are stored
 * back on the model's thread, where `asking` gives a requested look precedence over a refresh.
 */
#include "app/onboarding/OnboardingModel.h"

#include "platform/widgets/FolderDialog.h"
#include "ui/foundation/WhenFinished.h"
#include "ui/foundation/WindowFit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPromise>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace quorvane {

namespace {

// The folder chooser of the first tidy, over the window, starting in Downloads.
void pickFolderInSheet(QWidget* window, std::function<void(std::optional<QString>)> done)
{
    const std::optional<QStringList> chosen = platform::FolderDialog::choose(
        window,
        {OnboardingModel::tr("Choisis le dossier à ranger. Rien ne bouge tant que tu n'as pas validé le "
                             "plan."),
         OnboardingModel::tr("Ouvrir la rosace"),
         QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)});
    // An accepted choice must hold at least one folder, since constFirst() requires a list that is
    // not empty.
    done(chosen ? std::optional(chosen->constFirst()) : std::nullopt);
}

// Gives a future that has already ended, so a caller handles an immediate answer like a later one.
QFuture<FolderChoice> finished(FolderChoice choice)
{
    QPromise<FolderChoice> promise;
    promise.start();
    promise.addResult(choice);
    promise.finish();
    return promise.future();
}

} // namespace

OnboardingModel::OnboardingModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Both services get a fallback here, so they are called further down without a test for empty.
    if (!m_services.pickFolder)
        m_services.pickFolder = &pickFolderInSheet;
    if (!m_services.checkAutomation)
        m_services.checkAutomation = [](bool) { return AutomationAccess::finderUnavailable; };
}

OnboardingModel::~OnboardingModel()
{
    // A check that has not started yet runs here; its answer is dropped with the model.
    for (QFuture<AutomationAccess>& check : m_checks)
        check.waitForFinished();
    if (m_window) {
        // The window goes while the model's members still exist, as its content refers to the
        // model. The filter is removed first so that no event reaches a model being destroyed.
        m_window->removeEventFilter(this);
        delete m_window;
    }
}

MeasuredOnboardingStep OnboardingModel::measuredStep(OnboardingStep step)
{
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // step; the return below covers a value outside the enum.
    switch (step) {
    case OnboardingStep::welcome:
        return MeasuredOnboardingStep::welcome;
    case OnboardingStep::finder:
        return MeasuredOnboardingStep::access;
    case OnboardingStep::rosace:
        return MeasuredOnboardingStep::rosace;
    case OnboardingStep::intelligence:
        return MeasuredOnboardingStep::understanding;
    case OnboardingStep::firstTidy:
        return MeasuredOnboardingStep::firstTidy;
    case OnboardingStep::ready:
        return MeasuredOnboardingStep::ready;
    }
    return MeasuredOnboardingStep::welcome;
}

void OnboardingModel::setFlow(const OnboardingFlow& flow)
{
    // Read before m_flow is overwritten. Going from `finder` to `rosace` sends one report and then
    // flowChanged; an edit that stays on the page just emits the signal, and an equal flow does
    // neither.
    const OnboardingStep previous = m_flow.current;
    const bool changed = flow != m_flow;
    m_flow = flow;
    if (flow.current != previous)
        report(StatisticsEvent{StatisticsEvent::OnboardingStepViewed{measuredStep(flow.current)}});
    if (changed)
        emit flowChanged();
}

void OnboardingModel::showIfNeeded(bool isDefaultLaunch)
{
    // Without settings nothing is remembered, so the window counts as not shown yet.
    const bool shown = m_services.settings && m_services.settings->value(shownKey(), false).toBool();
    if (shown || !isDefaultLaunch)
        return;
    // The flag is read when the timer fires, not now, which leaves files arriving in between time
    // to set it. With `this` as context, the call is dropped if the model goes first.
    QTimer::singleShot(0, this, [this] {
        if (!m_hasReceivedLink)
            showWindow();
    });
}

void OnboardingModel::showWindow()
{
    // Marked before the window exists and written out at once, so a process that ends with the
    // window still open does not open it by itself next time.
    if (m_services.settings) {
        m_services.settings->setValue(shownKey(), true);
        m_services.settings->sync();
    }
    // An open window is reused: neither the count of windows nor the step report is repeated.
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    if (!m_services.makeWindow)
        return;
    QWidget* window = m_services.makeWindow();
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    window->setWindowTitle(tr("Bienvenue dans Quorvane"));
    // The window takes the size of its content and is not resizable.
    window->setFixedSize(window->sizeHint().isValid() ? window->sizeHint() : window->size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        // With an available area of 1920 by 1040 at the origin and a window of 800 by 600, the top
        // left corner lands at (560, 220).
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    // Kept inside that area should it change (a panel added, another screen).
    WindowFit::keep(window);
    window->installEventFilter(this);
    m_window = window;
    if (m_services.windowOpened)
        m_services.windowOpened();
    window->show();
    window->raise();
    window->activateWindow();
    report(StatisticsEvent{StatisticsEvent::OnboardingStepViewed{measuredStep(m_flow.current)}});
}

bool OnboardingModel::eventFilter(QObject* watched, QEvent* event)
{
    // The event is observed and passed on, so the close itself goes ahead.
    if (watched == m_window && event->type() == QEvent::Close) {
        // The window accepts every close; it is deleted once the event is over.
        windowWillClose();
    }
    return QObject::eventFilter(watched, event);
}

void OnboardingModel::windowWillClose()
{
    if (m_flow.current == OnboardingStep::ready)
        report(StatisticsEvent{StatisticsEvent::Plain::onboardingCompleted});
    if (m_window) {
        // Deletion waits because the window is still handling its own close event. Clearing
        // m_window at once lets showWindow() build a new one, which starts on the page kept in
        // m_flow.
        m_window->removeEventFilter(this);
        m_window->deleteLater();
        m_window = nullptr;
    }
    if (m_services.windowClosed)
        m_services.windowClosed();
}

QFuture<FolderChoice> OnboardingModel::chooseFolder()
{
    if (!m_window)
        return finished(FolderChoice::cancelled);
    // Shared because std::function needs a copyable callable and QPromise can only be moved.
    auto promise = std::make_shared<QPromise<FolderChoice>>();
    promise->start();
    QFuture<FolderChoice> future = promise->future();
    m_services.pickFolder(m_window, [this, promise, guard = QPointer(this)](std::optional<QString> folder) {
        // `guard` is tested first, since m_window belongs to the model and may be read only while
        // that exists. The window may also have closed while the dialog was up.
        if (!guard || !folder || !m_window) {
            promise->addResult(FolderChoice::cancelled);
            promise->finish();
            return;
        }
        m_window->raise();
        m_window->activateWindow();
        const QPoint centre = m_window->frameGeometry().center();
        // The rosette opens on a later turn, once the dialog's callback has returned. If the model
        // goes before that, the promise is destroyed unfinished and its future ends cancelled.
        QTimer::singleShot(0, this, [this, promise, folder = *folder, centre] {
            // A missing openRosace service is answered as `busy` too.
            const bool opened = m_services.openRosace && m_services.openRosace(folder, centre);
            promise->addResult(opened ? FolderChoice::opened : FolderChoice::busy);
            promise->finish();
        });
    });
    return future;
}

QFuture<void> OnboardingModel::refreshAutomation()
{
    if (m_automation == AutomationAccess::asking)
        return QtFuture::makeReadyFuture();
    // The future ends once the answer is stored, or, with the model gone, cancelled.
    auto stored = std::make_shared<QPromise<void>>();
    stored->start();
    whenFinished(this, check(false), [this, stored](AutomationAccess access) {
        // A request may have started after this refresh. Its `asking` state then stands until its
        // own answer comes, and this one is dropped.
        if (m_automation != AutomationAccess::asking)
            setAutomation(access);
        stored->finish();
    });
    return stored->future();
}

void OnboardingModel::requestAutomation()
{
    // Set before the check starts, so that refreshAutomation() steps aside from now on.
    setAutomation(AutomationAccess::asking);
    whenFinished(this, check(true), [this](AutomationAccess access) { setAutomation(access); });
}

QFuture<AutomationAccess> OnboardingModel::check(bool asking)
{
    // Ended checks are cleared at each new one, which keeps the list that the destructor waits on
    // short.
    m_checks.removeIf([](const QFuture<AutomationAccess>& check) { return check.isFinished(); });
    QFuture<AutomationAccess> check = QtConcurrent::run(m_services.checkAutomation, asking);
    m_checks.append(check);
    return check;
}

void OnboardingModel::setAutomation(AutomationAccess access)
{
    if (access == m_automation)
        return;
    m_automation = access;
    emit automationChanged();
}

void OnboardingModel::report(const StatisticsEvent& event)
{
    if (m_services.report)
        m_services.report(event);
}

} // namespace quorvane
