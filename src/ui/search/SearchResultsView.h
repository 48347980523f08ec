#pragma once

#include "ui/foundation/ActGroup.h"
#include "ui/search/SearchResultsItem.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorvane {

class CapsuleButton;
class PlainButton;
class QueryBox;
class SearchActionRow;
class SearchResultsList;
class SearchResultsModel;

// The content of the file search window, 832 wide: the header (the query box and, with results,
// the three filter chips), the list area (the prompt before any phrase, "Aucun fichier trouvé"
// without results, else the folders and files, at most 420 high, then scrolling) and the action bar
// (what to do with the checked files, how many were found, "Fermer", one button per petal). Header
// and action bar drag the window.
//
// It shows its model and changes it only through the model: typing writes the query, the field's
// keyboard focus follows `isEditing` both ways, chips set the filter, check boxes and headers call
// the check and fold operations, a click on a file focuses it, the petal buttons and "Fermer" go
// out through `choose` and `requestClose`. It takes no keys (the owner feeds them to
// `SearchResultsKeys`) but scrolls its list to follow the focus. Model changes are shown together
// once control returns to the event loop. Main thread.
class SearchResultsView : public QWidget
{
    Q_OBJECT
public:
    explicit SearchResultsView(SearchResultsModel& model, QWidget* parent = nullptr);
    ~SearchResultsView() override;

    static constexpr int cornerRadius = 16;
    static constexpr int maximumListHeight = 420;
    // What the list area shows.
    enum class Content
    {
        prompt,   // no phrase yet
        noResult, // a phrase without any file
        results
    };
    static Content content(const SearchResultsModel& model);

    // ---- Sentences --------------------------------------------------------------------------

    // "Tout · 12", "Dans le nom · 3", "Dans le texte · 0"; without text search the last one says
    // that the text is not read, when this search went without it (`textMissed`) that it was not
    // read this time, and with the text of some folders (paths) unread, names them.
    static QString chipLabel(ActGroup filter, qint64 count, bool searchesText = true,
                             const QStringList& foldersWithoutText = {}, bool textMissed = false);
    static QString fieldName();
    // What the field searches: the names and the text, the names alone, or the names alone in the
    // folders (paths) whose text is not read.
    static QString fieldPrompt(bool searchesText = true, const QStringList& foldersWithoutText = {});
    static QString fieldHint();
    static QString folderCheckLabel(const QString& title);
    // The title, ", " and the folder's item count.
    static QString folderHeaderLabel(const QString& title, qint64 count);
    // "replié" or "ouvert".
    static QString foldValue(bool isCollapsed);
    // "Décocher <name>" when checked, else "Cocher <name>".
    static QString fileCheckLabel(const QString& name, bool isChecked);
    static QString promptTitle();
    static QString promptExamples();
    static QString noResult();

    QSize sizeHint() const override;

protected:
    // The parts, which tests examine through a subclass.
    QueryBox* queryBox() const { return m_queryBox; }
    const QList<PlainButton*>& chips() const { return m_chips; }
    const QList<PlainButton*>& actionButtons() const;
    CapsuleButton* closeButton() const { return m_close; }
    QScrollArea* scrollArea() const { return m_scroll; }
    SearchResultsList* list() const { return m_list; }
    QWidget* promptBlock() const { return m_prompt; }
    QWidget* noResultBlock() const { return m_noResultBlock; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* counterLabel() const { return m_counter; }
    // Shows what changed in the model now rather than at the next turn of the event loop.
    void refreshNow();

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();
    void applyAppearance();
    void followEditing();
    void scrollToFocus();

    SearchResultsModel& m_model;
    QVBoxLayout* m_layout = nullptr;
    QueryBox* m_queryBox = nullptr;
    QWidget* m_chipRow = nullptr;
    QList<PlainButton*> m_chips;
    QWidget* m_prompt = nullptr;
    QList<QLabel*> m_promptLines;
    QWidget* m_noResultBlock = nullptr;
    QLabel* m_noResult = nullptr;
    QScrollArea* m_scroll = nullptr;
    SearchResultsList* m_list = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_counter = nullptr;
    CapsuleButton* m_close = nullptr;
    SearchActionRow* m_actionRow = nullptr;
    bool m_refreshPending = false;
    std::optional<SearchResultsItem> m_shownFocus;
};

} // namespace quorvane
