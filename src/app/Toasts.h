#pragma once

#include "platform/TemporaryKeys.h"
#include "ui/foundation/ModelProgress.h"
#include "ui/preview/ToastContent.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace quorvane {

class Coordinator;
class ToastCapsule;

namespace platform {
class Clock;
}

// Every message outside the rosette and the preview: the one toast panel at the bottom centre of
// the screen, how long a message stays (its content's duration, on the replaceable clock), the busy
// refusal merged into a progress toast already on screen, and the two temporary keys that live
// with their toast (Ctrl+Z while a toast offers undo, Escape while a tidy's progress shows).
//
// A newer message always cancels the older one's timer first, so a toast is never hidden by the
// timer of the one it replaced. Main thread.
class Toasts final : public QObject
{
    Q_OBJECT
public:
    // `keys` may be null: no temporary key is ever taken then, and the toasts' buttons still work.
    Toasts(Coordinator& coordinator, platform::Clock& clock, platform::TemporaryKeys* keys);

    // Shows a message: the previous timer cancelled, Ctrl+Z released, the toast placed and
    // announced, Ctrl+Z taken when `undoable`, and the dismissal timer started.
    void show(const ToastContent& content, bool undoable, std::function<void()> resume);
    // Makes `view` the toast panel's content (the panel owns it), sized to it, at the bottom centre
    // of the rosette's last screen, shown without taking the focus, then announces `announcement`.
    // The panel follows the toast's later changes of size.
    void place(ToastCapsule* view, const QString& announcement);
    // The busy refusal: the notice of the progress toast when a tidy's progress is on screen,
    // else a toast of its own.
    void showBusy();
    // Shows the end of a pack download (the pack's state then) now when idle, else once the run or
    // undo under way ends.
    void packDownloadFinished(const ModelProgress& pack);

    bool hasUndoKey() const { return m_hasUndoKey; }
    bool hasStopKey() const { return m_hasStopKey; }
    void releaseUndoKey();
    void releaseStopKey();
    // Takes Escape for the run under way; `stop` runs at each press until the key is released.
    void grabStopKey(std::function<void()> stop);

private:
    void showPackToast(const ModelProgress& pack);
    void fitPanel();

    Coordinator& m_coordinator;
    platform::Clock& m_clock;
    platform::TemporaryKeys* m_keys;
    bool m_hasUndoKey = false;
    bool m_hasStopKey = false;
};

} // namespace quorvane
