#pragma once

#include "ManualClock.h"
#include "RecordingAnnouncer.h"
#include "TempTree.h"
#include "app/Coordinator.h"
#include "app/UsageStatistics.h"
#include "core/Plan.h"
#include "platform/AnalyticsClient.h"
#include "statistics/Statistics.h"

#include <QSettings>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {
class ToastView;
class ProgressToastView;
} // namespace quorvane

namespace quorvane::test {

// Keeps the names of the signals sent and the calls to flush, in order.
struct RecordingAnalytics final : platform::AnalyticsClient
{
    QStringList calls; // a signal's name, or "flush"
    QList<QMap<QString, QString>> parameters;

    void initialise(const platform::AnalyticsConfiguration&) override {}
    void send(const QString& name, const QMap<QString, QString>& values) override
    {
        calls << name;
        parameters << values;
    }
    void flush() override { calls << "flush"; }
    void terminate() override {}
};

// A started coordinator over a real journal and user defaults in a temporary folder, with a clock
// that moves only when the test moves it and statistics that record what they would send.
struct RunShell
{
    TempTree tree;
    RecordingAnnouncer announcer;
    QSettings settings{tree.path("quorvane.conf"), QSettings::IniFormat};
    ManualClock clock;
    RecordingAnalytics analytics;
    Statistics statistics{analytics};
    UsageStatistics usage{statistics, settings};
    ShellBackends backends;
    std::unique_ptr<Coordinator> coordinator;

    // `withBackends` adds backends of the desktop (the X11 ones, say) before the coordinator starts.
    explicit RunShell(bool withJournal = true,
                      const std::function<void(ShellBackends&)>& withBackends = nullptr);
    Coordinator* operator->() { return coordinator.get(); }

    // Ends the coordinator and starts a new one over the same journal and settings, as the next
    // launch of the application would.
    void relaunch();

    // Shows a preview of the plan as the petal's choice would, every row checked.
    void showPreview(const Plan& plan, const QString& title = QStringLiteral("Par catégorie"),
                     const std::optional<RuleAction>& action = std::nullopt);
    // Validates the preview and waits for the end of the run; whether it ended.
    bool runToTheEnd();
    // Waits for the end of the undo under way.
    bool undoToTheEnd();
    ToastView* shownToast() const;
    ProgressToastView* shownProgress() const;
    // The signals sent so far, without the flushes.
    QStringList signalNames() const;
};

} // namespace quorvane::test
