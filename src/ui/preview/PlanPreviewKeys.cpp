/*
 * Maps key presses to calls on the preview model and reports back through the announcer and two
 * Quick Look signals. The QKeyEvent overload only unpacks the event for the other one, which
 * decides. The emitted signals leave m_quickLookOpen as it is; the owner has to set it, and the
 * next key press relies on it.
 */
#include "ui/preview/PlanPreviewKeys.h"

#include "ui/foundation/KeyPosition.h"
#include "ui/preview/PlanPreviewModel.h"

#include <QKeyEvent>

namespace quorvane {

PlanPreviewKeys::PlanPreviewKeys(PlanPreviewModel& model, platform::Announcer& announcer, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_announcer(announcer)
{
}

bool PlanPreviewKeys::handleKey(const QKeyEvent& event)
{
    return handleKey(event.key(), event.modifiers(), event.isAutoRepeat(), KeyPosition::usKeyOf(event));
}

bool PlanPreviewKeys::handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat,
                                std::optional<int> usKey)
{
    // The keypad flag does not change a key's meaning here.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    // On a German layout the key in the US Y place types Z, a Latin letter, so it does not count
    // as Y; the key that types Y does.
    const bool isY = key == Qt::Key_Y || (!KeyPosition::isLatinLetter(key) && usKey == Qt::Key_Y);
    if (held == Qt::ControlModifier && isY) {
        // Reported as handled but without effect, so holding the keys does not make Quick Look
        // flicker.
        if (autoRepeat)
            return true;
        if (m_quickLookOpen)
            emit quickLookCloseRequested();
        else if (const auto file = m_model.focusedFile())
            emit quickLookRequested(*file);
        return true;
    }
    if (held != Qt::NoModifier)
        return false;
    // This first switch also rejects foreign keys, so that the auto-repeat test below swallows
    // repeats of the preview's own keys alone.
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        m_model.moveFocus(key == Qt::Key_Down ? 1 : -1);
        focusMoved();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        break;
    default:
        return false;
    }
    if (autoRepeat)
        return true;
    switch (key) {
    case Qt::Key_Left:
        m_model.collapseFocused();
        break;
    case Qt::Key_Right:
        m_model.expandFocused();
        break;
    case Qt::Key_Space:
        m_model.toggleFocused();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_model.validate();
        break;
    case Qt::Key_Escape:
        if (m_quickLookOpen)
            emit quickLookCloseRequested();
        else
            m_model.requestClose();
        break;
    }
    return true;
}

void PlanPreviewKeys::focusMoved()
{
    if (const auto sentence = m_model.focusAnnouncement())
        m_announcer.announce(*sentence, platform::Announcer::Priority::high);
    if (!m_quickLookOpen)
        return;
    // A line without a file closes Quick Look rather than leaving the previous file on show.
    if (const auto file = m_model.focusedFile())
        emit quickLookRequested(*file);
    else
        emit quickLookCloseRequested();
}

} // namespace quorvane
