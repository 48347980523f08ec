#include "app/BackgroundWait.h"

#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "ui/foundation/PetalAction.h"
#include "ui/preview/ToastContent.h"
#include "ui/preview/WaitingToastView.h"
#include "ui/rosette/RosaceModel.h"

namespace quorvane {

BackgroundWait::BackgroundWait(Coordinator& coordinator)
    : m_coordinator(coordinator)
{
}

std::optional<QString> BackgroundWait::pendingWorkTitle() const
{
    const Coordinator& c = m_coordinator;
    const QList<RosacePetal>& petals = c.rosace()->petals();
    if (const std::optional<int> choice = c.pendingChoice();
        choice && *choice >= 0 && *choice < petals.size())
        return petals[*choice].label;
    if (const std::optional<int> conversion = c.pendingConversion();
        conversion && *conversion >= 0 && *conversion < c.extensionChoiceCount())
        return title(PetalAction::extensions);
    if (c.isUsualPending() && c.usualAnalysis())
        return title(PetalAction::usual);
    if (c.isRenamePending() && c.renameAnalysis())
        return title(PetalAction::rename);
    return std::nullopt;
}

void BackgroundWait::start(const QString& waitingTitle)
{
    Coordinator& c = m_coordinator;
    c.setWaitingInBackground(true);
    if (c.toastDismissal())
        c.toastDismissal()->cancel();
    // The temporary Ctrl+Z of a result toast goes with that toast.
    c.releaseUndoHotKey();
    auto* notice = new WaitingToastView(waitingTitle, c.rosace());
    QObject::connect(notice, &WaitingToastView::stopRequested, &c, &Coordinator::stopBackgroundWait);
    c.placeToast(notice, WaitingToastView::announcement(waitingTitle));
}

void BackgroundWait::stop()
{
    Coordinator& c = m_coordinator;
    if (!c.isWaitingInBackground())
        return;
    c.setWaitingInBackground(false);
    c.setPendingChoice(std::nullopt);
    c.setPendingConversion(std::nullopt);
    if (c.analysis())
        c.analysis()->cancel();
    cancelRenameAnalysis();
    if (c.usualAnalysis())
        c.usualAnalysis()->cancel();
    c.setUsualAnalysis(std::nullopt);
    c.setUsualPending(false);
    c.toastPanel()->hide();
}

void BackgroundWait::cancelRenameAnalysis()
{
    Coordinator& c = m_coordinator;
    if (c.renameAnalysis()) {
        c.renameAnalysis()->cancel();
        c.setRenameAnalysis(std::nullopt);
    }
    if (c.renameNames())
        c.setRenameNames(std::nullopt);
    c.setRenamePending(false);
}

void BackgroundWait::endIfDone()
{
    Coordinator& c = m_coordinator;
    if (!c.isWaitingInBackground() || pendingWorkTitle())
        return;
    c.setWaitingInBackground(false);
    if (c.preview()) {
        c.toastPanel()->hide();
        return;
    }
    // The work ended without a preview (refused, say): the reason the flow wrote in the rosette's
    // status line becomes the toast.
    const ToastContent refusal = ToastContent::failure(c.rosace()->scope());
    c.showToast(refusal);
}

} // namespace quorvane
