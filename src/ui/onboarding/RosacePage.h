#pragma once

#include "platform/Shortcut.h"
#include "ui/foundation/ShortcutRecorder.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QAbstractButton;

namespace quorvane {

class OnboardingView;
class TokenLabel;
class Way;

// The rosette page's content: the two ways to open the rosette (the global key, anywhere; the file
// manager's context menu) and, in place, the change of the key. "Changer le raccourci" turns the
// key's row into a recorder that listens at once; a refused combination is explained under the row
// while the recorder keeps listening; an accepted one becomes the rosette's key through the view's
// actions, which also release the global keys while the recorder listens. The recording state and
// the last refusal belong to the view, so they outlive the page.
class RosacePage final : public QWidget
{
    Q_OBJECT
public:
    explicit RosacePage(OnboardingView& view, QWidget* parent = nullptr);

    // The error line: the last refusal's sentence, else the application's error, else none.
    static std::optional<QString> errorLine(const std::optional<platform::Shortcut::Rejection>& rejection,
                                            const std::optional<QString>& shortcutError);
    // The detail of the key's row while idle or while recording `shortcut`.
    static QString shortcutDetail(bool isRecording, const platform::Shortcut& shortcut);

    Way* shortcutRow() const { return m_shortcutRow; }
    Way* contextMenuRow() const { return m_contextRow; }
    TokenLabel* errorLabel() const { return m_error; }
    QAbstractButton* changeButton() const { return m_change; }
    // The recorder while the key is being changed.
    ShortcutRecorder* recorder() const { return m_recorder; }

    // "Changer le raccourci": no refusal, then recording.
    void startShortcutChange();

private:
    void buildShortcutRow();
    void refresh();

    OnboardingView& m_view;
    Way* m_shortcutRow = nullptr;
    Way* m_contextRow;
    TokenLabel* m_error;
    QAbstractButton* m_change;
    QPointer<ShortcutRecorder> m_recorder;
    bool m_shownRecording = false;
};

} // namespace quorvane
