#include "app/Application.h"

#include "app/Coordinator.h"
#include "app/MainWindowModel.h"
#include "app/RosaceOpening.h"
#include "app/Updates.h"
#include "app/UsageStatistics.h"
#include "app/onboarding/OnboardingModel.h"
#include "platform/desktop/Appearance.h"

#include <QWidget>

namespace quorvane {

using platform::InstanceRequest;

Application::Application(Coordinator& coordinator, std::function<void()> quit, UsageStatistics* statistics,
                         Updates* updates, QObject* parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_quit(std::move(quit))
    , m_statistics(statistics)
    , m_updates(updates)
    , m_repaint(platform::Appearance::current())
{
}

Application::~Application() = default;

void Application::startUp(bool isDefaultLaunch)
{
    if (m_statistics)
        m_statistics->start();
    if (!m_updates) {
        // This build plugs no update framework in: the updates stay inert, as without a feed.
        m_ownUpdates = std::make_unique<Updates>(m_coordinator, platform::UpdateFramework::Factory(),
                                                 [this]() -> std::optional<bool> {
                                                     if (!m_onboarding || !m_onboarding->window())
                                                         return std::nullopt;
                                                     return m_onboarding->window()->isVisible();
                                                 });
        m_updates = m_ownUpdates.get();
    }
    m_updates->start();
    m_coordinator.start();
    m_isDefaultLaunch = isDefaultLaunch;
    if (m_onboarding)
        m_onboarding->showIfNeeded(isDefaultLaunch);
}

void Application::requestQuit()
{
    m_coordinator.performWhenIdle([quit = m_quit] { quit(); });
}

void Application::terminating()
{
    if (m_statistics)
        m_statistics->statistics().flush();
}

void Application::deliver(const InstanceRequest& request)
{
    switch (request.command) {
    case InstanceRequest::Command::activate:
        // A plain start while this one runs (from the applications menu, say): the main window
        // shows, which is the way in where no tray icon is.
        if (const std::optional<OpenMainWindow>& open = MainWindowModel::shared().open())
            open->openWindow();
        return;
    case InstanceRequest::Command::toggleRosette:
        m_coordinator.start();
        m_coordinator.toggleRosace();
        return;
    case InstanceRequest::Command::toggleSearch:
        m_coordinator.start();
        m_coordinator.toggleSearch();
        return;
    case InstanceRequest::Command::openPaths:
        m_hasReceivedLink = true;
        if (m_onboarding)
            m_onboarding->setHasReceivedLink(true);
        if (request.paths.isEmpty() && request.unreadablePaths.isEmpty())
            return;
        // A link that arrives before the start-up sequence starts the coordinator itself.
        m_coordinator.start();
        m_coordinator.receivePaths(request.paths, request.unreadablePaths);
        return;
    case InstanceRequest::Command::refusePaths:
        m_hasReceivedLink = true;
        if (m_onboarding)
            m_onboarding->setHasReceivedLink(true);
        m_coordinator.start();
        m_coordinator.refuseSelection(RosaceOpening::refusalText(request.refusal));
        return;
    }
}

} // namespace quorvane
