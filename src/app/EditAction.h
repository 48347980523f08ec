#pragma once

#include <Qt>
#include <optional>

namespace quorvane {

// The edit shortcuts that floating panels give their text fields themselves, whatever the field
// does on its own: Ctrl with A, C, V, X, Z, and Ctrl+Shift+Z.
enum class EditAction
{
    selectAll,
    copy,
    paste,
    cut,
    undo,
    redo
};

// The action a key stands for. `key` is the key as the current layout produces it (an AZERTY "A" is
// Qt::Key_A), so the shortcuts follow the layout. Only Ctrl may be held beside Shift: Alt, Meta,
// AltGr or a keypad key give nothing; Caps Lock is not a modifier here.
std::optional<EditAction> editActionFor(int key, Qt::KeyboardModifiers modifiers);

// The name of the slot that QLineEdit, QTextEdit and QPlainTextEdit perform the action with.
const char* editActionSlot(EditAction action);

} // namespace quorvane
