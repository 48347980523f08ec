#pragma once

#include "platform/UpdateFramework.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class Coordinator;

// The application's side of software updates: the framework starts only when the build names a
// feed and its signing key (the default build names none, and Updates stays inert); the relaunch
// that installs an update waits for the tidy or undo under way; a scheduled update found while the
// user is busy with a panel, not in focus, or in the onboarding is not shown but kept as the
// waiting version that the tray menu offers. Main thread.
class Updates final : public QObject, public platform::UpdateFrameworkDelegate
{
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
public:
    struct Entries
    {
        QString feedURL;
        QString signingKey;
    };
    // The build's entries (both empty by default).
    static Entries buildEntries();

    // `onboardingWindowVisible`: none while the onboarding window was never made, else whether it
    // shows.
    Updates(Coordinator& coordinator, platform::UpdateFramework::Factory factory,
            std::function<std::optional<bool>()> onboardingWindowVisible = {}, QObject* parent = nullptr);
    ~Updates() override;

    // Starts the framework once, when both entries are there; otherwise stays inert, silently.
    void start(const Entries& entries = buildEntries());
    // Offers the waiting update when no run or undo is under way.
    void offerWaitingUpdateIfIdle();

    platform::UpdateFramework* controller() const { return m_controller.get(); }
    bool canCheck() const { return m_canCheck; }
    const std::optional<QString>& waitingVersion() const { return m_waitingVersion; }

    // ---- What the framework asks --------------------------------------------------------------
    bool relaunchMayWait(std::function<void()> relaunch) override;
    bool prefersGentleReminders() const override { return true; }
    bool letsFrameworkShow(bool inImmediateFocus) const override;
    void noteUpdateShown(bool byFramework, const QString& displayVersion) override;
    void noteUserAttention() override;
    void noteUpdateCycleEnd() override;

signals:
    void controllerChanged();
    void canCheckChanged();
    void waitingVersionChanged();

private:
    void setCanCheck(bool canCheck);
    void setWaitingVersion(const std::optional<QString>& version);

    Coordinator& m_coordinator;
    platform::UpdateFramework::Factory m_factory;
    std::function<std::optional<bool>()> m_onboardingWindowVisible;
    std::unique_ptr<platform::UpdateFramework> m_controller;
    bool m_canCheck = false;
    std::optional<QString> m_waitingVersion;
};

} // namespace quorvane
