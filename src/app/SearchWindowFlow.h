#pragma once

#include "core/Path.h"
#include "ui/foundation/FoundFiles.h"
#include "ui/search/SearchResultsModel.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class QKeyEvent;
class QScreen;
class QWidget;

namespace quorvane {

class Coordinator;
class QuickLookPreview;
class SearchResultsKeys;

// The file search window: opened empty for typing by the search key, or on the command bar's
// found files; its petal buttons, its place on the screen, its keys, the corrected searches typed
// in its field, the rosette opened on its checked files or one petal run on them, Quick Look beside
// it, and its closing.
//
// Main thread.
class SearchWindowFlow final : public QObject
{
    Q_OBJECT
public:
    // `quickLook` draws Quick Look's content and must outlive the flow.
    SearchWindowFlow(Coordinator& coordinator, QuickLookPreview* quickLook);
    ~SearchWindowFlow() override;

    // The open window's model; none while it is closed.
    SearchResultsModel* results() const { return m_results; }

    void toggleSearch();
    // `screen`: none for the command bar's (else the main screen). `editing` puts the caret in the
    // query field.
    void showResults(const FoundFiles& found, SearchResultsModel::Filter filter, QScreen* screen,
                     bool editing);
    // The button of a petal; none for the conversions, which the window does not offer.
    std::optional<SearchResultsModel::Action> resultsAction(int index) const;
    void actWithPetal(int index, const QList<Path>& files);
    void searchFromResults(const QString& text);
    // Hides the window and Quick Look and cancels the window's searches.
    void hideSearch();
    // Hides the window and ends the interaction.
    void closeSearch();
    // The window's keys: the list's when no field has the keyboard, the field's before it.
    bool resultsKeyDown(const QKeyEvent& event);
    bool resultsFieldKeyDown(const QKeyEvent& event);

    // Quick Look on one file beside `anchor` (none: the preview panel); hidden when the file is
    // gone.
    void showQuickLook(const Path& file, QWidget* anchor);
    void hideQuickLook();

    // "Chercher des fichiers. Tape un nom ou un mot de leur texte." and the window's announcement
    // on found files.
    static QString editingAnnouncement();
    static QString resultsAnnouncement(qint64 count);

private:
    bool handleKey(const QKeyEvent& event);

    Coordinator& m_coordinator;
    QuickLookPreview* m_quickLook;
    QPointer<SearchResultsModel> m_results;
    QPointer<SearchResultsKeys> m_keys;
};

} // namespace quorvane
