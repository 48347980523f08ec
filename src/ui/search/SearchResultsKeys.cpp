/*
 * Decides what a key press in the search results window does. handleKey tries the Ctrl shortcuts
 * first, then hands the key to the field or the list handler according to the model's isEditing. A
 * true result means the key is used up, even when nothing happened. The preview is reached only
 * through signals: m_quickLookOpen is what the owner last reported, so the owner must update it
 * after opening or closing the preview.
 */
#include "ui/search/SearchResultsKeys.h"

#include "ui/foundation/KeyPosition.h"
#include "ui/search/SearchResultsModel.h"

#include <QKeyEvent>

namespace quorvane {

namespace {

// The letter the layout types, or the US letter in its place when the layout types no Latin one.
bool isLetter(int key, std::optional<int> usKey, int letter)
{
    // On a Russian layout the key in the US F place types a Cyrillic letter, so usKey decides and
    // Ctrl+F works. On Dvorak the key in the US Y place types F, a Latin letter, and counts as F
    // alone. An empty usKey equals no letter.
    return key == letter || (!KeyPosition::isLatinLetter(key) && usKey == letter);
}

} // namespace

SearchResultsKeys::SearchResultsKeys(SearchResultsModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
{
    // Whatever moves the focus (a key, a click, a search or a filter that drops it, a fold), the
    // preview follows it.
    connect(&m_model, &SearchResultsModel::focusChanged, this, &SearchResultsKeys::followFocus);
}

bool SearchResultsKeys::handleKey(const QKeyEvent& event)
{
    return handleKey(event.key(), event.modifiers(), event.isAutoRepeat(), KeyPosition::usKeyOf(event));
}

bool SearchResultsKeys::handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat,
                                  std::optional<int> usKey)
{
    // The keypad flag does not change a key's meaning here.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (held & Qt::ControlModifier) {
        // Ctrl together with Shift, Alt or Meta is no shortcut here and passes on.
        if (held != Qt::ControlModifier)
            return false;
        if (isLetter(key, usKey, Qt::Key_F)) {
            if (!autoRepeat)
                m_model.setEditing(true);
            return true;
        }
        if (isLetter(key, usKey, Qt::Key_Y)) {
            if (!autoRepeat)
                toggleQuickLook();
            return true;
        }
        return false;
    }
    return m_model.isEditing() ? handleFieldKey(key, autoRepeat) : handleListKey(key, autoRepeat);
}

bool SearchResultsKeys::handleFieldKey(int key, bool autoRepeat)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Down:
        // Down may repeat: once a press has left the field, the following repeats reach
        // handleListKey and move on through the list.
        if (autoRepeat && key != Qt::Key_Down)
            return true;
        if (!m_model.visibleItems().isEmpty())
            m_model.leaveField();
        return true;
    case Qt::Key_Escape:
        if (!autoRepeat)
            m_model.requestClose();
        return true;
    default:
        return false;
    }
}

bool SearchResultsKeys::handleListKey(int key, bool autoRepeat)
{
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        m_model.moveFocus(key == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
        break;
    default:
        return false;
    }
    // Repeats are swallowed, not passed on, so a held Space toggles a check once instead of
    // flickering.
    if (autoRepeat)
        return true;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_model.open();
        break;
    case Qt::Key_Space:
        m_model.toggleFocused();
        break;
    case Qt::Key_Escape:
        if (m_quickLookOpen)
            emit quickLookCloseRequested();
        else
            m_model.requestClose();
        break;
    case Qt::Key_Left:
        m_model.collapseFocus();
        break;
    case Qt::Key_Right:
        m_model.expandFocus();
        break;
    }
    return true;
}

void SearchResultsKeys::toggleQuickLook()
{
    // Closing needs no focused file; opening with the focus on a folder header or nowhere does
    // nothing.
    if (m_quickLookOpen)
        emit quickLookCloseRequested();
    else if (const auto file = m_model.focusedFile())
        emit quickLookRequested(*file);
}

void SearchResultsKeys::followFocus()
{
    if (!m_quickLookOpen)
        return;
    if (const auto file = m_model.focusedFile())
        emit quickLookRequested(*file);
    else
        emit quickLookCloseRequested();
}

} // namespace quorvane
