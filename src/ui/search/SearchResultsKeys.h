#pragma once

#include "core/Path.h"

#include <QObject>
#include <optional>

class QKeyEvent;

namespace quorvane {

class SearchResultsModel;

// The keys of the search results window, turned into calls on its model. The window's owner feeds
// it every key press before the focused control sees it (so that Ctrl+F and Ctrl+Y work while the
// query field holds the keyboard) and keeps `quickLookOpen` up to date: the preview window belongs
// to the owner, which these keys ask to show a file or to close.
//
// Anywhere: Ctrl+F gives the keyboard to the query field, Ctrl+Y opens or closes the preview of the
// focused file. In the query field: Return, Enter, Tab and Down leave it for the list when the list
// has lines (and are swallowed when it has none); Escape closes the window; every other key goes to
// the field. In the list: Down and Up move the focus, Left and Right fold and unfold, Space checks,
// Return and Enter open the rosette on the checked files, Escape closes the preview or else the
// window. A held key acts once, except Down and Up, which repeat. While the preview is open it
// follows the model's focus wherever it moves (a key, a click, a corrected search or a filter that
// drops it, a fold), and closes when the focus is on a folder header or nowhere. Main thread.
//
// The letter of a Ctrl shortcut is the one the layout types or, when the layout types no Latin
// letter on that key (Cyrillic, Greek…), the letter in the same place on a US keyboard.
class SearchResultsKeys final : public QObject
{
    Q_OBJECT
public:
    explicit SearchResultsKeys(SearchResultsModel& model, QObject* parent = nullptr);

    // Whether the owner's preview window is open; false at creation.
    bool isQuickLookOpen() const { return m_quickLookOpen; }
    void setQuickLookOpen(bool open) { m_quickLookOpen = open; }

    // Handles one key press; false when the key passes on to the window or the field. `usKey` is
    // the letter or digit of a US keyboard in the key's place, when known.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat,
                   std::optional<int> usKey = std::nullopt);
    bool handleKey(const QKeyEvent& event);

signals:
    // Show this file in the preview window (opening it when closed).
    void quickLookRequested(const quorvane::Path& file);
    void quickLookCloseRequested();

private:
    bool handleFieldKey(int key, bool autoRepeat);
    bool handleListKey(int key, bool autoRepeat);
    void toggleQuickLook();
    void followFocus();

    SearchResultsModel& m_model;
    bool m_quickLookOpen = false;
};

} // namespace quorvane
