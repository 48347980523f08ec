#pragma once

#include "platform/EmojiChooser.h"

#include <QString>

namespace quorvane::platform {

// The emoji chooser of the IBus input method framework ("ibus emoji"), which most Linux desktops
// ship. The chosen emoji goes to the clipboard, from where the user pastes it into the focused field
// (IBus types it there directly when it is the input method in use). Available when the `ibus`
// program is found on the PATH; the chooser runs as a process of its own and is not waited for.
class IBusEmojiChooser final : public EmojiChooser
{
public:
    IBusEmojiChooser();

    bool isAvailable() const override { return !m_program.isEmpty(); }
    void open() override;

private:
    QString m_program; // the ibus program's path; empty when there is none
};

} // namespace quorvane::platform
