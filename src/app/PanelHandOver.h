#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;
class QWindow;

namespace quorvane {

// The panels' trail: shown, hidden, activated, and why.
Q_DECLARE_LOGGING_CATEGORY(panelsLog)

namespace platform {
class ActiveWindowWatcher;
class PanelWindows;
} // namespace platform

// The keyboard on its way to a floating panel just shown to take it, from another window of ours
// or from another application. Until the panel has the keyboard (or is hidden, or
// `PanelWindows::handOverLimit` passed, which says how it goes with the desktop's own hold of the
// keyboard), keys that reach another window of ours go on to the panel, and no panel counts the
// keyboard as lost: the desktop may focus some other window in between. The desktop is asked for
// the keyboard through `PanelWindows` where it can be; otherwise the panel asks Qt. A window of ours
// that the panel replaces goes only once the hand-over is over: hidden while it still had the
// keyboard, the desktop would hand the keyboard on to some other window, and a desktop slower than
// we are does so after the panel got it.
// A panel that the desktop says has the keyboard is Qt's active window, whatever Qt told: hidden while
// it had the keyboard, a panel stays the window Qt counts as focused for a while (Qt waits to hear
// whether another window of ours gets the keyboard) though no window is active any more, and shown
// again meanwhile, it gets the keyboard with no activation told, nor, later, its loss. One for the
// coordinator's panels; main thread only.
// The keyboard is asked for only once every window of ours that was shown and has not had the
// keyboard yet is mapped: Qt asks the desktop to activate such a window only then, and the desktop
// carries out the requests in the order they come, so that the panel's must come last (the main
// window that a start without a tray opens, as the same start shows the rosette, would otherwise
// take the keyboard from the rosette a moment after it had it).
class PanelHandOver final : public QObject
{
public:
    // `desktop` may be none: Qt alone activates the panels.
    explicit PanelHandOver(platform::PanelWindows* desktop, QObject* parent = nullptr);
    ~PanelHandOver() override;

    platform::PanelWindows* desktop() const { return m_desktop; }
    // Where the desktop says which window is active; none where it does not.
    void setActiveWindows(platform::ActiveWindowWatcher* activeWindows) { m_activeWindows = activeWindows; }
    // Whether the desktop says which window is active, and whether by its latest news another
    // application's window is.
    bool watchesActiveWindows() const { return m_activeWindows != nullptr; }
    bool otherApplicationActive() const;
    // `panel` was just shown to take the keyboard: asks for it. `replaced`, if any, is hidden once
    // the panel has it (or the hand-over is over otherwise); at once when it already has it.
    void handTo(QWidget* panel, QWidget* replaced = nullptr);
    // `panel` asks for the keyboard back from the window that took it a moment ago, while Qt may
    // still count the panel active (it hears of a loss a while after it).
    void handBack(QWidget* panel);
    // `panel` has the keyboard, or was hidden: whatever was on its way to it is over, and the
    // window it replaces goes.
    void end(QWidget* panel);
    // The panel the keyboard is on its way to; none when no hand-over is under way.
    QWidget* awaited() const { return m_awaited; }
    // Whether the keyboard is on its way to `panel`, shown in place of `replaced`.
    bool replaces(const QWidget* panel, const QWidget* replaced) const
    {
        return panel && m_awaited == panel && m_replaced == replaced;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void await(QWidget* panel);
    // Asks for the keyboard for the awaited panel, unless it was asked already, or a window of ours
    // is still to be mapped and `evenBeforeOurWindows` is false.
    void ask(bool evenBeforeOurWindows);
    QWindow* windowNotMappedYet() const;
    void hideReplaced();
    void keyboardArrived(quint64 window);

    platform::PanelWindows* m_desktop;
    platform::ActiveWindowWatcher* m_activeWindows = nullptr; // outlives the hand-over
    QPointer<QWidget> m_awaited;
    QPointer<QWidget> m_replaced;           // goes when the hand-over to m_awaited is over
    bool m_asked = false;                   // whether the keyboard was asked for m_awaited
    QList<QPointer<QWindow>> m_hadKeyboard; // the windows of ours that had it since they were made
    QTimer m_limit;
};

} // namespace quorvane
