#include "app/Toasts.h"

#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "app/Task.h"
#include "platform/Clock.h"
#include "ui/preview/RunProgress.h"
#include "ui/preview/ToastCapsule.h"
#include "ui/preview/ToastView.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <chrono>

namespace quorvane {

namespace {

// Silent unless asked for (QT_LOGGING_RULES="quorvane.messages.info=true"): when the result toast's
// Ctrl+Z is held and when it goes, which the person cannot see on screen.
Q_LOGGING_CATEGORY(toastsLog, "quorvane.messages", QtWarningMsg)

platform::Clock::Duration durationOf(const ToastContent& content)
{
    return std::chrono::duration_cast<platform::Clock::Duration>(
        std::chrono::duration<double>(content.duration()));
}

} // namespace

Toasts::Toasts(Coordinator& coordinator, platform::Clock& clock, platform::TemporaryKeys* keys)
    : QObject(&coordinator)
    , m_coordinator(coordinator)
    , m_clock(clock)
    , m_keys(keys)
{
}

void Toasts::show(const ToastContent& content, bool undoable, std::function<void()> resume)
{
    Coordinator& c = m_coordinator;
    // A toast of an action that waited for the end of a run follows the run's result toast.
    QPointer<Toasts> self(this);
    if (c.holdToast(
            [self, content, undoable, resume] {
                if (self)
                    self->show(content, undoable, resume);
            },
            content.duration()))
        return;
    if (c.toastDismissal())
        c.toastDismissal()->cancel();
    releaseUndoKey();

    ToastView::Buttons buttons;
    if (undoable)
        buttons |= ToastView::Button::undo;
    if (resume)
        buttons |= ToastView::Button::resume;
    auto* view = new ToastView(content, buttons);
    QPointer<Coordinator> weak(&c);
    if (undoable)
        connect(view, &ToastView::undoRequested, &c, [weak] {
            if (weak)
                weak->undoLastRun();
        });
    if (resume)
        connect(view, &ToastView::resumeRequested, &c, resume);
    place(view, content.message());

    if (undoable && m_keys) {
        m_hasUndoKey = m_keys->grab(platform::TemporaryKeys::Key::undo, [weak] {
            if (weak)
                weak->undoLastRun();
        });
        if (m_hasUndoKey)
            qCInfo(toastsLog) << "Ctrl+Z tenu par le message de résultat";
    }

    // The timer's context is the toast itself: a toast deleted by its successor takes its timer
    // with it, and the task's cancellation covers a successor that keeps the panel's content.
    const Task dismissal;
    c.setToastDismissal(dismissal);
    m_clock.singleShot(durationOf(content), view, [this, dismissal] {
        if (dismissal.isCancelled())
            return;
        m_coordinator.toastPanel()->hide();
        releaseUndoKey();
        if (m_coordinator.toastDismissal() == dismissal)
            m_coordinator.setToastDismissal(std::nullopt);
    });
}

void Toasts::place(ToastCapsule* view, const QString& announcement)
{
    FloatingPanel* panel = m_coordinator.toastPanel();
    panel->setContent(view);
    fitPanel();
    // A toast whose content grows (the waiting notice following the rosette's status line, a
    // progress notice wider than the sentence) takes the panel with it.
    connect(view, &ToastCapsule::fittingSizeChanged, this, [this, view] {
        if (m_coordinator.toastPanel()->content() == view)
            fitPanel();
    });
    panel->present(false);
    m_coordinator.announce(announcement);
}

void Toasts::fitPanel()
{
    FloatingPanel* panel = m_coordinator.toastPanel();
    auto* toast = qobject_cast<ToastCapsule*>(panel->content());
    if (!toast)
        return;
    // The screen where the rosette was last shown, else the primary one; without any screen the
    // panel stays where it was, at its new size.
    QScreen* screen = m_coordinator.rosacePanel()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize size = toast->fittingSize();
    if (screen)
        panel->setGeometry(ToastCapsule::placement(size, screen->availableGeometry()));
    else
        panel->resize(size);
}

void Toasts::showBusy()
{
    Coordinator& c = m_coordinator;
    const ToastContent busy = ToastContent::busy(c.isUndoing());
    RunProgress* progress = c.runProgress();
    if (progress && c.toastPanel()->isVisible()) {
        // The progress toast stays; the refusal shows as its notice for the busy duration. Each
        // refusal has its own timer, so quick refusals end with the first one's.
        progress->setNotice(busy.message());
        c.announce(busy.message());
        m_clock.singleShot(durationOf(busy), progress, [progress] { progress->setNotice(std::nullopt); });
        return;
    }
    show(busy, false, {});
}

void Toasts::packDownloadFinished(const ModelProgress& pack)
{
    QPointer<Toasts> weak(this);
    m_coordinator.performWhenIdle([weak, pack] {
        if (weak)
            weak->showPackToast(pack);
    });
}

void Toasts::showPackToast(const ModelProgress& pack)
{
    if (pack.kind == ModelProgress::Kind::installed) {
        show(ToastContent::packReady(), false, {});
        return;
    }
    QPointer<Coordinator> weak(&m_coordinator);
    show(ToastContent::packStopped(pack.problem.resumes()), false, [weak] {
        if (!weak)
            return;
        weak->toastPanel()->hide();
        emit weak->packDownloadRequested();
    });
}

void Toasts::releaseUndoKey()
{
    if (m_keys && m_hasUndoKey) {
        m_keys->release(platform::TemporaryKeys::Key::undo);
        qCInfo(toastsLog) << "Ctrl+Z rendu";
    }
    m_hasUndoKey = false;
}

void Toasts::releaseStopKey()
{
    if (m_keys && m_hasStopKey)
        m_keys->release(platform::TemporaryKeys::Key::stop);
    m_hasStopKey = false;
}

void Toasts::grabStopKey(std::function<void()> stop)
{
    if (m_keys)
        m_hasStopKey = m_keys->grab(platform::TemporaryKeys::Key::stop, std::move(stop));
}

} // namespace quorvane
