/*
 * Starts the update framework and answers its questions from the coordinator's state. Until
 * start() has obtained a controller, no check can be asked for; afterwards the framework calls
 * back through the delegate methods. What they report ends in two setters, which emit their
 * signals on a real change and stay quiet otherwise.
 */
#include "app/Updates.h"

#include "app/Coordinator.h"

#include <QLoggingCategory>
#include <QPointer>

#ifndef QUORVANE_UPDATE_FEED
#define QUORVANE_UPDATE_FEED ""
#endif
#ifndef QUORVANE_UPDATE_SIGNING_KEY
#define QUORVANE_UPDATE_SIGNING_KEY ""
#endif

namespace quorvane {

Q_LOGGING_CATEGORY(updatesLog, "quorvane.mises-a-jour")

Updates::Entries Updates::buildEntries()
{
    return Entries{QStringLiteral(QUORVANE_UPDATE_FEED), QStringLiteral(QUORVANE_UPDATE_SIGNING_KEY)};
}

Updates::Updates(Coordinator& coordinator, platform::UpdateFramework::Factory factory,
                 std::function<std::optional<bool>()> onboardingWindowVisible, QObject* parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_factory(std::move(factory))
    , m_onboardingWindowVisible(std::move(onboardingWindowVisible))
{
}

Updates::~Updates() = default;

void Updates::start(const Entries& entries)
{
    // A second call keeps the existing controller. If the factory returned none, a later call may
    // try again.
    if (m_controller)
        return;
    if (entries.feedURL.isEmpty() || entries.signingKey.isEmpty() || !m_factory)
        return;
    m_controller = m_factory(entries.feedURL, entries.signingKey, *this);
    if (!m_controller)
        return;
    emit controllerChanged();
    QPointer<Updates> weak(this);
    m_controller->setCanCheckObserver([weak](bool canCheck) {
        if (weak)
            weak->setCanCheck(canCheck);
    });
    // The observer is in place before the current value is read, so a change in between is not
    // lost; a repeated value is ignored by the setter.
    setCanCheck(m_controller->canCheck());
}

void Updates::offerWaitingUpdateIfIdle()
{
    if (m_waitingVersion && !m_coordinator.isBusy() && m_controller)
        m_controller->checkForUpdates();
}

bool Updates::relaunchMayWait(std::function<void()> relaunch)
{
    // False means that the callback was not kept and will not be run from here; true means that
    // the coordinator now holds it until idle.
    if (!m_coordinator.isBusy())
        return false;
    qCInfo(updatesLog) << "La relance attend la fin du rangement";
    m_coordinator.performWhenIdle(std::move(relaunch));
    return true;
}

bool Updates::letsFrameworkShow(bool inImmediateFocus) const
{
    if (!inImmediateFocus || m_coordinator.isBusyOrShowingPanel())
        return false;
    // A window that was never made gives no answer and falls through to true, as a hidden one
    // does; a visible one gives false.
    if (m_onboardingWindowVisible)
        if (const std::optional<bool> visible = m_onboardingWindowVisible())
            return !*visible;
    return true;
}

void Updates::noteUpdateShown(bool byFramework, const QString& displayVersion)
{
    // An update the framework shows itself needs no entry in the menu, so the waiting version is
    // left as it was.
    if (byFramework)
        return;
    setWaitingVersion(displayVersion);
    qCInfo(updatesLog).noquote() << QStringLiteral("Une nouvelle version attend : %1").arg(displayVersion);
}

void Updates::noteUserAttention()
{
    setWaitingVersion(std::nullopt);
}

void Updates::noteUpdateCycleEnd()
{
    setWaitingVersion(std::nullopt);
}

void Updates::setCanCheck(bool canCheck)
{
    if (m_canCheck == canCheck)
        return;
    m_canCheck = canCheck;
    emit canCheckChanged();
}

void Updates::setWaitingVersion(const std::optional<QString>& version)
{
    if (m_waitingVersion == version)
        return;
    m_waitingVersion = version;
    emit waitingVersionChanged();
}

} // namespace quorvane
