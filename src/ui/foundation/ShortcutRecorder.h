#pragma once

#include "platform/Shortcut.h"

#include <QAbstractButton>
#include <optional>

class QKeyEvent;

namespace quorvane {

// The key-cap button through which the user gives a global hot key another combination. Idle, it
// shows `shortcut`; a click turns it into a recorder that takes the next key press anywhere in the
// application (an application-wide filter swallows every key press and shortcut override while it
// listens, refused combinations included, so that no window, menu or control sees them), turns it
// into a `Shortcut`, and has it judged by `Shortcut::rejection`:
// - a refused combination is reported through `onReject` and the recorder keeps listening;
// - an accepted one ends the recording (`onRecordingChange(false)`) and is then handed over through
//   `onRecord`; the button shows whatever shortcut its owner gives it next;
// - Escape alone, a second click, any change of the application's focus window, and the button
//   hiding or going away end the recording without a record.
// A recording starts by reporting no rejection (which clears an earlier refusal) and then
// `onRecordingChange(true)`. Modifier keys alone do nothing. It stores and registers nothing itself.
// Main thread only.
class ShortcutRecorder final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ShortcutRecorder(const platform::Shortcut& shortcut, bool recordsOnAppear = false,
                              QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    const platform::Shortcut& shortcut() const { return m_shortcut; }
    void setShortcut(const platform::Shortcut& shortcut);
    // Starts recording as soon as the button comes on screen (the onboarding's shortcut step).
    bool recordsOnAppear() const { return m_recordsOnAppear; }
    void setRecordsOnAppear(bool records) { m_recordsOnAppear = records; }
    bool isRecording() const { return m_isRecording; }

    // The button's action: stops while recording, else starts.
    void toggle();
    void start();
    // Does nothing visible and reports nothing while idle.
    void stop();
    // One key press while recording.
    void handle(const QKeyEvent& event);

    // The stored key position of a press: from the X keycode when there is one, else Escape for the
    // Escape key; none for a key outside the stored numbering.
    static std::optional<int> keyPosition(const QKeyEvent& event);
    static platform::Shortcut::Modifiers modifiers(Qt::KeyboardModifiers held);
    // The fixed label of the space bar, a function key or an arrow; else what the key types in the
    // current layout, upper-cased (empty when it types nothing).
    static QString keyLabel(int keyCode, const QKeyEvent& event);

    static QString recordingText();
    QString accessibleLabel() const;
    QString accessibleHint() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double cornerRadius = 4;

signals:
    // Why the last press was refused; no value when a recording starts.
    void onReject(std::optional<quorvane::platform::Shortcut::Rejection> rejection);
    // An accepted combination, after the recording ended.
    void onRecord(const quorvane::platform::Shortcut& shortcut);
    void onRecordingChange(bool recording);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString label() const;
    void refresh();

    platform::Shortcut m_shortcut;
    bool m_recordsOnAppear;
    bool m_isRecording = false;
    bool m_isFiltering = false; // the application-wide key filter is installed
};

} // namespace quorvane
