#pragma once

#include "platform/network/InstanceRequest.h"
#include "ui/foundation/AppearanceRepaint.h"

#include <QObject>
#include <functional>
#include <memory>

namespace quorvane {

class Coordinator;
class OnboardingModel;
class Updates;
class UsageStatistics;

// The application around the coordinator: the start-up sequence, the decision to quit, the
// requests a second `quorvane` hands over, and its windows repainted whole when the appearance in
// use changes. Main thread.
class Application final : public QObject
{
    Q_OBJECT
public:
    // `quit` ends the event loop (QCoreApplication::quit in the application; tests record it).
    // `updates`: none, and the start-up sequence makes the application's own.
    Application(Coordinator& coordinator, std::function<void()> quit, UsageStatistics* statistics = nullptr,
                Updates* updates = nullptr, QObject* parent = nullptr);
    ~Application() override;

    // The start-up sequence, once, in this order: statistics, updates (made here when none was
    // given; without a feed they stay inert), the network monitor (made by main before), the
    // coordinator's start, then the first-launch onboarding, which a launch made to hand over files
    // never schedules.
    void startUp(bool isDefaultLaunch);
    bool isDefaultLaunch() const { return m_isDefaultLaunch; }
    // The software updates, for the tray menu and the settings; none before the start-up sequence.
    Updates* updates() const { return m_updates; }

    // The tray's "Quitter Quorvane" and the session's SIGTERM: at once when idle, else as soon as
    // the run or undo under way ends, whatever its outcome. Nothing shows while the quit waits.
    void requestQuit();
    // Just before the process ends: the statistics still held are sent.
    void terminating();

    // A request from a second `quorvane`, or from this process's own command line; a plain second
    // `quorvane` opens the main window, or brings it to the front.
    void deliver(const platform::InstanceRequest& request);

    // Whether files have been handed over since launch (the onboarding does not open then).
    bool hasReceivedLink() const { return m_hasReceivedLink; }
    // The first-run window's model: asked at the end of the start-up sequence, told of files
    // handed over. None: no first-run window.
    void setOnboarding(OnboardingModel* onboarding) { m_onboarding = onboarding; }

private:
    Coordinator& m_coordinator;
    std::function<void()> m_quit;
    UsageStatistics* m_statistics;
    Updates* m_updates;
    std::unique_ptr<Updates> m_ownUpdates;
    bool m_isDefaultLaunch = true;
    bool m_hasReceivedLink = false;
    OnboardingModel* m_onboarding = nullptr;
    AppearanceRepaint m_repaint;
};

} // namespace quorvane
