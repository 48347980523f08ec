/*
 * Builds the services that the onboarding model runs on and hands them over in one go. They are
 * closures over the coordinator, the statistics and the settings; the window and its sources are
 * made later, each time the model asks for a window.
 */
#include "app/onboarding/OnboardingScene.h"

#include "app/Coordinator.h"
#include "app/GeneralController.h"
#include "app/OpenWindowCount.h"
#include "statistics/Statistics.h"

#include <QLoggingCategory>

namespace quorvane {

Q_LOGGING_CATEGORY(onboardingLog, "quorvane.onboarding")

OnboardingScene::OnboardingScene(Coordinator& coordinator, Services services, QObject* parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_services(std::move(services))
{
    OnboardingModel::Services model;
    model.settings = m_services.settings;
    // The pointer is captured as it is, so the statistics must outlive the model. Without them
    // `report` stays empty.
    if (Statistics* statistics = m_services.statistics)
        model.report = [statistics](const StatisticsEvent& event) { statistics->send(event); };
    // Holds a copy of the desktop's name instead of `this`, because the model calls it on a worker
    // thread.
    model.checkAutomation = [desktop = m_services.currentDesktop](bool) {
        return fileManagerAccess(desktop);
    };
    model.openRosace = [this](const QString& folder, const QPoint& at) {
        return m_coordinator.openRosace(folder, at, RosaceSource::onboarding);
    };
    model.windowOpened = &OpenWindowCount::windowOpened;
    model.windowClosed = &OpenWindowCount::windowClosed;
    model.makeWindow = [this]() -> QWidget* {
        OnboardingWindow::Sources sources;
        sources.coordinator = &m_coordinator;
        // The coordinator installs it, says when that failed, and finds the file manager then when
        // none was known at launch.
        sources.installContextAction = [this] { m_coordinator.installContextAction(); };
        if (m_services.intelligence)
            sources.intelligence = m_services.intelligence();
        if (platform::LoginItem* loginItem = m_services.loginItem) {
            sources.makeGeneral = [loginItem, language = m_services.languageSetting] {
                return std::make_unique<GeneralController>(*loginItem, language ? language() : std::nullopt);
            };
        }
        // m_model is read when a window is built, after the constructor has set it. The model
        // takes ownership of the returned window.
        return new OnboardingWindow(*m_model, std::move(sources));
    };
    m_model = std::make_unique<OnboardingModel>(std::move(model));
}

OnboardingScene::~OnboardingScene() = default;

AutomationAccess OnboardingScene::fileManagerAccess(const QString& currentDesktop)
{
    using platform::FileManagerIntegration;
    // The folder handler is looked up only when the desktop's name leads to no known file manager.
    const bool known = FileManagerIntegration::detect(currentDesktop, {}) ||
                       FileManagerIntegration::detect({}, FileManagerIntegration::folderHandler());
    return known ? AutomationAccess::granted : AutomationAccess::finderUnavailable;
}

} // namespace quorvane
