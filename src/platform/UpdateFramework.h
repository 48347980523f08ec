#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace quorvane::platform {

// What a software-update framework asks the application while it checks, downloads and installs.
// Main thread.
class UpdateFrameworkDelegate
{
public:
    virtual ~UpdateFrameworkDelegate() = default;
    // True to postpone the relaunch that installs an update; `relaunch` then performs it later.
    virtual bool relaunchMayWait(std::function<void()> relaunch) = 0;
    virtual bool prefersGentleReminders() const = 0;
    // Whether the framework shows a scheduled update in its own window now.
    virtual bool letsFrameworkShow(bool inImmediateFocus) const = 0;
    // An update is about to be handled, in the framework's window or not.
    virtual void noteUpdateShown(bool byFramework, const QString& displayVersion) = 0;
    virtual void noteUserAttention() = 0;
    virtual void noteUpdateCycleEnd() = 0;
};

// A running software-update framework: it checks on its own schedule and asks its delegate.
// Linux distributions update their packages themselves, so the default build has no feed and never
// starts one; a build with a feed and a signing key plugs its framework in through
// `UpdateFramework::Factory`.
class UpdateFramework
{
public:
    // Makes and starts a framework for the feed and its signing key, with the delegate; none when
    // this build has no framework.
    using Factory = std::function<std::unique_ptr<UpdateFramework>(
        const QString& feedURL, const QString& signingKey, UpdateFrameworkDelegate& delegate)>;

    virtual ~UpdateFramework() = default;
    // Whether a check can start now; changes are announced through `setCanCheckObserver`.
    virtual bool canCheck() const = 0;
    virtual void setCanCheckObserver(std::function<void(bool)> observer) = 0;
    // A check the user asked for: the framework shows what it found in its own window.
    virtual void checkForUpdates() = 0;
};

} // namespace quorvane::platform
