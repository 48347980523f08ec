#pragma once

#include "ui/foundation/ActGroup.h"
#include "ui/foundation/CheckState.h"
#include "ui/foundation/FoundFiles.h"
#include "ui/search/SearchResultsAction.h"
#include "ui/search/SearchResultsFolder.h"
#include "ui/search/SearchResultsItem.h"

#include <QObject>
#include <QSet>
#include <array>
#include <optional>

namespace quorvane {

// The state behind one opening of the file search results window: the found files grouped by
// their parent folder under three filters (all, matched by name, found in the text), a check mark
// on every file, folders that fold, the line with the keyboard focus, the editable query and one
// action button per rosette petal. It performs no file operation and shows nothing: what leaves the
// window goes out as signals (open the rosette on the checked files, run one petal on them, close,
// search again for the corrected query, refit the window to its content).
//
// The owner makes one model each time it opens the window: from the command bar with the found
// files and the chosen group, or from the search key with an empty `FoundFiles`, the `all` filter
// and `setEditing(true)`. It answers `searchRequested` by running the search and handing the result
// back through `update`, which carries the user's checks and folds over.
//
// Main thread only. Setters notify only on a real change; in-place edits of the check and fold sets
// (toggles) always notify. No signal is emitted while the model is built.
class SearchResultsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool isEditing READ isEditing WRITE setEditing NOTIFY isEditingChanged)
    Q_PROPERTY(bool isSearching READ isSearching WRITE setSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(bool searchesText READ searchesText WRITE setSearchesText NOTIFY searchesTextChanged)
    Q_PROPERTY(QStringList foldersWithoutText READ foldersWithoutText WRITE setFoldersWithoutText NOTIFY
                   foldersWithoutTextChanged)
    Q_PROPERTY(bool textMissed READ textMissed NOTIFY foundChanged)
public:
    using Folder = SearchResultsFolder;
    using Item = SearchResultsItem;
    using Action = SearchResultsAction;
    // The filter chips: every file, the files whose name holds a search word, the files found by
    // their text only; the same three cases, in the same order, as the command bar's act groups.
    using Filter = ActGroup;

    // The three filters in chip order.
    static constexpr std::array<Filter, 3> allFilters{Filter::all, Filter::byName, Filter::inText};
    // Above this many files every folder starts folded.
    static constexpr qint64 collapseThreshold = 50;
    // The window's width, whatever its content.
    static constexpr int windowWidth = 832;

    // `actions`: one per rosette petal, in rosette order; `home`: the user's home folder, for the
    // folder titles only. Name matches start checked, and with more than 50 files every folder
    // starts folded.
    SearchResultsModel(const FoundFiles& found, Filter filter, const QList<Action>& actions, const Path& home,
                       QObject* parent = nullptr);
    ~SearchResultsModel() override;

    const FoundFiles& found() const { return m_found; }
    const QString& query() const { return m_query; }
    // A different text is stored, then `searchRequested` goes out with it.
    void setQuery(const QString& query);
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    bool isSearching() const { return m_searching; }
    void setSearching(bool searching);
    // Whether searches also read the files' text (through an index); true unless the owner says not.
    bool searchesText() const { return m_searchesText; }
    void setSearchesText(bool searchesText);
    // While the text is searched, the searched folders whose text is not read (names only there);
    // none unless the owner says so.
    const QStringList& foldersWithoutText() const { return m_foldersWithoutText; }
    void setFoldersWithoutText(const QStringList& folders);
    // The files shown were searched without their text this time, though the text is searched
    // otherwise (the index failed, answered late or was busy): follows `found`.
    bool textMissed() const { return m_found.textMissed(); }
    const QList<Action>& actions() const { return m_actions; }
    Filter filter() const { return m_filter; }
    // Another filter drops a focus it hides, then asks for a new layout.
    void setFilter(Filter filter);
    const QSet<Path>& checked() const { return m_checked; }
    const QSet<Path>& collapsed() const { return m_collapsed; }
    const std::optional<Item>& focus() const { return m_focus; }
    void setFocus(const std::optional<Item>& focus);
    const Path& home() const { return m_home; }
    // The folder lists of the three filters, by the filter's position in `allFilters`.
    const std::array<QList<Folder>, 3>& foldersByFilter() const { return m_foldersByFilter; }

    // ---- Content ------------------------------------------------------------------------------

    // Recomputes the folder lists of the three filters from `found`.
    void rebuildFolders();
    // Shows the result of a corrected query. Files still found keep their check; name matches new
    // to the list arrive checked. Folds follow the list's size: a list that grows past 50 files
    // folds every folder, a long list folds only the folders new to it, a short one folds none
    // anew. Then the search is over, a focus no longer shown is dropped and a new layout is asked
    // for. The query, the filter and the editing flag stay.
    void update(const FoundFiles& found);

    // ---- Queries ------------------------------------------------------------------------------

    // The found files the filter shows, in found order.
    QList<Path> files(Filter filter) const;
    qint64 count(Filter filter) const;
    QList<Path> filteredFiles() const { return files(m_filter); }
    // The folders of the current filter.
    const QList<Folder>& folders() const;
    // The lines of the list in display order: each folder, followed by its files unless folded.
    QList<Item> visibleItems() const;
    // Below the home folder, the display names of the folders from the home folder down, joined with
    // " / "; elsewhere (and for the home folder itself) the whole path.
    QString folderTitle(const Path& folder) const;
    bool isChecked(const Path& file) const { return m_checked.contains(file); }
    // Of the folder's files under the current filter: none, all or some checked.
    CheckState checkState(const Folder& folder) const;
    bool isCollapsed(const Path& folder) const { return m_collapsed.contains(folder); }
    // The checked files in found order, hidden by the filter or not.
    QList<Path> checkedFiles() const;

    // ---- Checks, folds and the buttons --------------------------------------------------------

    void toggleFile(const Path& file);
    // A fully checked folder is unchecked; an unchecked or mixed one fully checked.
    void toggleFolder(const Folder& folder);
    // Folds or unfolds one folder; folding moves a focus on one of its files to its header. A new
    // layout is asked for only when the fold changes.
    void setCollapsed(const Path& folder, bool collapsed);
    // A click on a folder header: focuses it, ends editing and flips its fold.
    void toggleCollapsed(const Path& folder);
    // Return: `openRequested` with the checked files, when there are any.
    void open();
    // A petal button: `choiceRequested` with the action's index and the checked files, when there
    // are any and the petal is enabled.
    void choose(const Action& action);
    // The window's close control: `closeRequested`. Nothing in the model itself closes the window.
    void requestClose();

    // ---- Keyboard focus -----------------------------------------------------------------------

    // A click on a line: focuses it and ends editing.
    void select(const Item& item);
    // Down (+1) or Up (−1), clamped at both ends. Without a focus shown, a forward step focuses the
    // first line and any other the last.
    void moveFocus(int step);
    // The keyboard leaves the query field for the list; without a focus, the first line takes it.
    void leaveField();
    // Left: from a file to its folder's header; on a header, folds the folder.
    void collapseFocus();
    // Right: unfolds the focused folder.
    void expandFocus();
    // Space: flips the check of the focused file or folder; the focus stays.
    void toggleFocused();
    // The focused file, for the preview; none on a folder header or without focus.
    std::optional<Path> focusedFile() const;

signals:
    void foundChanged();
    void queryChanged();
    void isEditingChanged();
    void isSearchingChanged();
    void searchesTextChanged();
    void foldersWithoutTextChanged();
    void filterChanged();
    void checkedChanged();
    void collapsedChanged();
    void focusChanged();
    // Once for each filter's list stored by `rebuildFolders`.
    void foldersByFilterChanged();

    // The corrected query to search for.
    void searchRequested(const QString& query);
    // The list changed shape: another filter, a fold, an update. The owner refits the window.
    void layoutChanged();
    // Return on the list: the owner closes the window and opens the rosette on the files.
    void openRequested(const QList<quorvane::Path>& files);
    // A petal button: the owner closes the window and runs the petal of that index on the files.
    void choiceRequested(qint64 index, const QList<quorvane::Path>& files);
    void closeRequested();

private:
    void setChecked(const QSet<Path>& checked);
    void setCollapsedSet(const QSet<Path>& collapsed);
    // Drops the focus when the list no longer shows it.
    void dropHiddenFocus();

    FoundFiles m_found;
    QString m_query;
    bool m_editing = false;
    bool m_searching = false;
    bool m_searchesText = true;
    QStringList m_foldersWithoutText;
    QList<Action> m_actions;
    Filter m_filter = Filter::all;
    QSet<Path> m_checked;
    QSet<Path> m_collapsed;
    std::optional<Item> m_focus;
    Path m_home;
    std::array<QList<Folder>, 3> m_foldersByFilter;
};

} // namespace quorvane
