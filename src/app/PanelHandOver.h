#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace quorvane {

namespace platform {
class PanelWindows;
}

// The keyboard on its way to a floating panel just shown to take it, from another window of ours
// or from another application. Until the panel has the keyboard (or is hidden, or `limitMs`
// passed), keys that reach another window of ours go on to the panel, and no panel counts the
// keyboard as lost: the desktop may focus some other window in between. The desktop is asked for
// the keyboard through `PanelWindows` where it can be; otherwise the panel asks Qt. One for the
// coordinator's panels; main thread only.
class PanelHandOver final : public QObject
{
public:
    static constexpr int limitMs = 1500;

    // `desktop` may be none: Qt alone activates the panels.
    explicit PanelHandOver(platform::PanelWindows* desktop, QObject* parent = nullptr);
    ~PanelHandOver() override;

    platform::PanelWindows* desktop() const { return m_desktop; }
    // `panel` was just shown to take the keyboard: asks for it.
    void handTo(QWidget* panel);
    // `panel` has the keyboard, or was hidden: whatever was on its way to it is over.
    void end(QWidget* panel);
    // The panel the keyboard is on its way to; none when no hand-over is under way.
    QWidget* awaited() const { return m_awaited; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    platform::PanelWindows* m_desktop;
    QPointer<QWidget> m_awaited;
    QTimer m_limit;
};

} // namespace quorvane
