/*
 * Joins the onboarding view to the model, the coordinator, the on-device models and the settings
 * controller. User input leaves the view through actions() or flowEdited; changes come back as
 * signals that make refreshStatus() rebuild the whole status, or that hand the view the new flow.
 * The first show event loads the usual folders and starts the first checks. followFlow() runs the
 * poll timer, and has to be called whenever something its condition reads may have changed.
 */
#include "app/onboarding/OnboardingWindow.h"

#include "app/Coordinator.h"
#include "app/GeneralController.h"
#include "app/ModelStateProgress.h"
#include "app/ShortcutRoles.h"
#include "app/onboarding/OnboardingModel.h"
#include "intelligence/controller/Intelligence.h"
#include "intelligence/models/ModelFile.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/art/OnboardingArt.h"

#include <QGuiApplication>
#include <QVBoxLayout>

namespace quorvane {

OnboardingWindow::OnboardingWindow(OnboardingModel& model, Sources sources, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_sources(std::move(sources))
    , m_destinations(new DestinationsController(m_sources.pickFolders, this))
    , m_general(m_sources.makeGeneral ? m_sources.makeGeneral() : nullptr)
{
    // Created before the connections below, since refreshStatus() uses m_view without a test.
    // status() and actions() in turn rely on the members initialised above.
    m_view = new OnboardingView(m_model.flow(), status(), actions(), this);
    m_view->setPageFactories({}, &OnboardingArt::mount);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // An edit makes a round trip: the model stores it, and flowChanged brings it back to the view.
    // A flow equal to the stored one emits nothing, which ends the loop.
    connect(m_view, &OnboardingView::flowEdited, &m_model, &OnboardingModel::setFlow);
    connect(&m_model, &OnboardingModel::flowChanged, this, [this] {
        m_view->setFlow(m_model.flow());
        followFlow();
    });
    connect(&m_model, &OnboardingModel::automationChanged, this, &OnboardingWindow::refreshStatus);
    connect(m_destinations, &DestinationsController::rowsChanged, this, &OnboardingWindow::refreshStatus);
    if (Coordinator* coordinator = m_sources.coordinator) {
        // One loop can serve these signals because they have the same pointer type. followFlow()
        // runs as well, since its condition reads the coordinator's state.
        for (const auto changed :
             {&Coordinator::isFinderExtensionEnabledChanged,
              &Coordinator::couldNotInstallContextActionChanged, &Coordinator::fileManagerChanged})
            connect(coordinator, changed, this, [this] {
                refreshStatus();
                followFlow();
            });
        if (ShortcutRoles* roles = coordinator->shortcutRoles()) {
            connect(roles, &ShortcutRoles::shortcutChanged, this, &OnboardingWindow::refreshStatus);
            connect(roles, &ShortcutRoles::shortcutErrorChanged, this, &OnboardingWindow::refreshStatus);
        }
    }
    if (m_sources.intelligence) {
        connect(m_sources.intelligence, &Intelligence::modelStateChanged, this,
                &OnboardingWindow::refreshStatus);
        connect(m_sources.intelligence, &Intelligence::packStateChanged, this,
                &OnboardingWindow::refreshStatus);
    }
    if (m_general) {
        connect(m_general.get(), &GeneralController::launchAtLoginChanged, this,
                &OnboardingWindow::refreshStatus);
        connect(m_general.get(), &GeneralController::couldNotChangeChanged, this,
                &OnboardingWindow::refreshStatus);
    }

    // While the file manager page shows, the context action is looked for every second until it is
    // there.
    m_poll.setInterval(pollMilliseconds);
    // The answer is not read here: a change comes back through the coordinator's signal, whose
    // handler can stop the timer.
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (m_sources.coordinator)
            m_sources.coordinator->refreshFinderExtensionEnabled();
    });
    // With `this` as context the connection ends with the window, although the application object
    // lives on.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            activated();
    });
}

// Defined where GeneralController is a complete type, which destroying m_general requires.
OnboardingWindow::~OnboardingWindow() = default;

// Built from nothing on each call, so no stale value survives; a source that is absent leaves its
// fields at their defaults.
OnboardingStatus OnboardingWindow::status() const
{
    OnboardingStatus status;
    status.automation = m_model.automation();
    // Rows whose folder is missing are counted too.
    status.destinationCount = int(m_destinations->rows().size());
    if (const Coordinator* coordinator = m_sources.coordinator) {
        status.isFinderExtensionEnabled = coordinator->isFinderExtensionEnabled();
        status.couldNotInstallExtension = coordinator->couldNotInstallContextAction();
        // The pages promise what the user's file manager lets the key and the action do.
        using platform::FileManagerIntegration;
        const auto manager = coordinator->backends().fileManager;
        // Stays false when no file manager is known.
        status.keyReadsFileManagerFolder = manager && FileManagerIntegration::publishesWindowFolder(*manager);
        status.quitToShowAction = manager ? FileManagerIntegration::quitToShowAction(*manager) : std::nullopt;
        if (const ShortcutRoles* roles = coordinator->shortcutRoles()) {
            status.shortcut = roles->shortcut(ShortcutRole::rosace);
            status.shortcutError = roles->shortcutError(ShortcutRole::rosace);
            status.searchShortcut = roles->shortcut(ShortcutRole::search);
        }
    }
    // Both sizes come from static functions, so they are filled in even without the models'
    // controller.
    status.modelSize = ModelFile::embedding().size;
    status.packSize = Intelligence::packSize();
    if (const Intelligence* intelligence = m_sources.intelligence) {
        status.model = modelProgress(intelligence->modelState());
        status.pack = modelProgress(intelligence->packState());
        status.missingInstructions = intelligence->missingInstructions();
    }
    if (m_general) {
        status.launchAtLogin = m_general->launchAtLogin();
        status.couldNotChangeLaunchAtLogin = m_general->couldNotChange();
    }
    return status;
}

// The sources are looked up when an action runs, not when it is built, so one whose source is
// absent does nothing.
OnboardingActions OnboardingWindow::actions()
{
    OnboardingActions actions;
    actions.requestAutomation = [this] { m_model.requestAutomation(); };
    // No settings decide whether a file manager is known: the page's button looks again.
    actions.openAutomationSettings = [this] { m_model.requestAutomation(); };
    actions.addDestinations = [this] { m_destinations->addFolders(); };
    actions.openExtensionSettings = [this] {
        if (m_sources.installContextAction)
            m_sources.installContextAction();
    };
    actions.downloadModel = [this] {
        if (m_sources.intelligence)
            m_sources.intelligence->downloadModel();
    };
    actions.downloadPack = [this] {
        if (m_sources.intelligence)
            m_sources.intelligence->downloadPack();
    };
    actions.setShortcut = [this](const platform::Shortcut& shortcut) {
        if (m_sources.coordinator && m_sources.coordinator->shortcutRoles())
            m_sources.coordinator->shortcutRoles()->setShortcut(shortcut, ShortcutRole::rosace);
    };
    actions.setShortcutRecording = [this](bool recording) { setShortcutRecording(recording); };
    actions.chooseFolder = [this] { return m_model.chooseFolder(); };
    actions.setLaunchAtLogin = [this](bool on) {
        if (m_general)
            m_general->setLaunchAtLogin(on);
    };
    // Launch at login needs no approval on this desktop.
    actions.openLoginItemsSettings = [] {};
    // Goes through the window's close event, which the model's event filter needs to see in order
    // to report, delete and count down.
    actions.close = [this] {
        if (QWidget* window = m_model.window())
            window->close();
    };
    return actions;
}

void OnboardingWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window can be shown again after being hidden; the loading below happens the first time
    // only.
    if (m_hasAppeared)
        return;
    m_hasAppeared = true;
    if (!m_destinations->store()) {
        // Without the models' controller the store stays null, and reload() turns that into
        // `couldNotLoad`.
        if (m_sources.intelligence)
            m_destinations->setStore(m_sources.intelligence->destinationStore());
        m_destinations->reload();
    }
    if (m_general)
        m_general->refreshLaunchAtLogin();
    m_model.refreshAutomation();
    // Calls made before m_hasAppeared was set could not start the poll, so the condition is tested
    // again now.
    followFlow();
}

void OnboardingWindow::refreshStatus()
{
    m_view->setStatus(status());
}

void OnboardingWindow::followFlow()
{
    // After a failed installation nothing is awaited: the page says so and offers to try again.
    const bool waiting = m_hasAppeared && m_model.flow().current == OnboardingStep::finder &&
                         m_sources.coordinator && !m_sources.coordinator->isFinderExtensionEnabled() &&
                         !m_sources.coordinator->couldNotInstallContextAction();
    // Starting an active timer would restart its interval: changes arriving every half second
    // would keep pushing a one-second timeout back.
    if (waiting && !m_poll.isActive())
        m_poll.start();
    else if (!waiting)
        m_poll.stop();
}

void OnboardingWindow::setShortcutRecording(bool recording)
{
    ShortcutRoles* roles = m_sources.coordinator ? m_sources.coordinator->shortcutRoles() : nullptr;
    // Without a coordinator or its roles there is no global key to suspend.
    if (!roles)
        return;
    // Neither global key fires while a combination is being recorded.
    for (const ShortcutRole role : {ShortcutRole::rosace, ShortcutRole::search}) {
        // Both keys are released at the start. At the end, a role that already has a registration
        // keeps it, and the others are registered again with the combination that `roles` holds by
        // then, which may be the new one.
        if (recording)
            roles->unregisterShortcut(role);
        else if (!roles->registration(role))
            roles->registerShortcut(roles->shortcut(role), role);
    }
}

// The login entry or the file manager may have changed while another application was in front, so
// both are read again. The model ignores this refresh while a requested look is running.
void OnboardingWindow::activated()
{
    if (m_general)
        m_general->refreshLaunchAtLogin();
    m_model.refreshAutomation();
}

} // namespace quorvane
