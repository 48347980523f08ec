#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quorvane {

// The keyboard on its way to a panel that was just shown to take it. Between the show and the
// moment the desktop gives the panel the focus, keys that reach another window of ours (the main
// window, the panel that gave way to this one) go on to the panel, and the other panels do not
// count the keyboard as lost. The hand-over ends when the panel has the keyboard, when it is
// hidden, or after `limit`. One for the application; main thread only.
class KeyboardHandOver final : public QObject
{
public:
    static KeyboardHandOver& instance();
    static constexpr int limitMs = 1500;

    // `panel` was shown to take the keyboard.
    void expect(QWidget* panel);
    // `panel` has the keyboard, or was hidden: whatever was on its way to it is over.
    void end(QWidget* panel);
    // The panel the keyboard is on its way to, none when no hand-over is under way.
    QWidget* awaited() const { return m_awaited; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardHandOver();

    QPointer<QWidget> m_awaited;
    QTimer m_limit;
};

} // namespace quorvane
