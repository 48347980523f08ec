/*
 * Builds a coordinator over the shell's own backends, hands it plans, and runs or undoes them
 * while the event loop turns. The constructor and relaunch() build it from the same `backends`, so
 * a second coordinator finds the first one's settings and journal path. The waits watch the
 * coordinator's state and give up after 20 seconds.
 */
#include "RunShell.h"

#include "app/FloatingPanel.h"
#include "core/Proposal.h"
#include "ui/preview/PlanPreviewContent.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/preview/ProgressToastView.h"
#include "ui/preview/ToastView.h"

#include <QTest>

namespace quorvane::test {

RunShell::RunShell(bool withJournal, const std::function<void(ShellBackends&)>& withBackends)
{
    // The Trash of the runs is the temporary folder's own.
    qputenv("XDG_DATA_HOME", tree.folder("share").toUtf8());
    usage.start();
    backends.announcer = &announcer;
    backends.settings = &settings;
    backends.journalPath = withJournal ? tree.path("Quorvane/journal.sqlite") : QString();
    backends.clock = &clock;
    backends.statistics = &statistics;
    // Called before the coordinator is built, so the callback can still replace the defaults set
    // above.
    if (withBackends)
        withBackends(backends);
    coordinator = std::make_unique<Coordinator>(backends);
    coordinator->start();
}

void RunShell::relaunch()
{
    // Destroyed first: assignment alone would build the new coordinator while the old one still
    // held the same journal.
    coordinator.reset();
    coordinator = std::make_unique<Coordinator>(backends);
    coordinator->start();
}

void RunShell::showPreview(const Plan& plan, const QString& title, const std::optional<RuleAction>& action)
{
    const PlanPreviewContent content(title, std::nullopt, Proposal{plan, {}, 0}, plan.operations.size(),
                                     EmptyMessage{}, {}, false);
    coordinator->setPreview(new PlanPreviewModel(content, coordinator.get()));
    coordinator->setPreviewAction(action);
    coordinator->previewPanel()->present();
}

bool RunShell::runToTheEnd()
{
    coordinator->startRun();
    return QTest::qWaitFor([this] { return !coordinator->run(); }, 20000);
}

bool RunShell::undoToTheEnd()
{
    return QTest::qWaitFor([this] { return !coordinator->isUndoing(); }, 20000);
}

ToastView* RunShell::shownToast() const
{
    // Null when the panel shows another kind of content, or none.
    return qobject_cast<ToastView*>(coordinator->toastPanel()->content());
}

ProgressToastView* RunShell::shownProgress() const
{
    return qobject_cast<ProgressToastView*>(coordinator->toastPanel()->content());
}

QStringList RunShell::signalNames() const
{
    QStringList names = analytics.calls;
    names.removeAll(QStringLiteral("flush"));
    return names;
}

} // namespace quorvane::test
