#include "app/EditAction.h"

namespace quorvane {

std::optional<EditAction> editActionFor(int key, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & ~Qt::ShiftModifier) != Qt::ControlModifier)
        return std::nullopt;
    if (modifiers & Qt::ShiftModifier)
        return key == Qt::Key_Z ? std::optional(EditAction::redo) : std::nullopt;
    switch (key) {
    case Qt::Key_A:
        return EditAction::selectAll;
    case Qt::Key_C:
        return EditAction::copy;
    case Qt::Key_V:
        return EditAction::paste;
    case Qt::Key_X:
        return EditAction::cut;
    case Qt::Key_Z:
        return EditAction::undo;
    default:
        return std::nullopt;
    }
}

const char* editActionSlot(EditAction action)
{
    switch (action) {
    case EditAction::selectAll:
        return "selectAll";
    case EditAction::copy:
        return "copy";
    case EditAction::paste:
        return "paste";
    case EditAction::cut:
        return "cut";
    case EditAction::undo:
        return "undo";
    case EditAction::redo:
        return "redo";
    }
    return "";
}

} // namespace quorvane
