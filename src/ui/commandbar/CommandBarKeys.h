#pragma once

#include "platform/desktop/Announcer.h"

#include <QObject>
#include <optional>

class QKeyEvent;

namespace quorvane {

class CommandBarModel;

// The keys of the open command bar, turned into calls on its model. The bar's owner feeds it every
// key press before the text field sees it; what it does not take goes on to the field.
//
// Return and Enter launch the choice; Ctrl+Return and Ctrl+Enter show all results when there are
// several files (else they go to the field); Ctrl+S saves the phrase as a petal when it can be
// saved (else it goes to the field); other Ctrl keys go to the field. Down and Up move the choice,
// also while held, and the chosen action is then announced as its title and detail. Escape asks to
// close the bar. A held Return, Enter or Escape acts once. Main thread.
//
// The S of Ctrl+S is the one the layout types or, when the layout types no Latin letter there,
// the key in the place of a US keyboard's S.
class CommandBarKeys final : public QObject
{
    Q_OBJECT
public:
    CommandBarKeys(CommandBarModel& model, platform::Announcer& announcer, QObject* parent = nullptr);

    // Handles one key press; false when the key goes on to the field. `usKey` is the letter or
    // digit of a US keyboard in the key's place, when known.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat,
                   std::optional<int> usKey = std::nullopt);
    bool handleKey(const QKeyEvent& event);

signals:
    // Escape: the owner cancels its search, calls cancelRecognition() and closes the bar.
    void closeRequested();

private:
    CommandBarModel& m_model;
    platform::Announcer& m_announcer;
};

} // namespace quorvane
