/*
 * Keeps the state of the search results window: the found files grouped by folder for each filter,
 * the checked files, the folded folders, the focused line and the query text. The setters emit
 * their signals only on a real change, so a slot may set the same value again without a loop.
 * visibleItems() derives the lines from the filter and the folds whenever it is called, and
 * layoutChanged is emitted when they may differ. Searching and opening are left to the receivers
 * of the signals; a new result comes in through update().
 */
#include "ui/search/SearchResultsModel.h"

#include "core/Paths.h"

#include <QDir>
#include <QHash>

namespace quorvane {

namespace {

int position(ActGroup filter)
{
    return int(filter);
}

// The parent folders of the files.
QSet<Path> parentFolders(const QList<Path>& files)
{
    QSet<Path> folders;
    folders.reserve(files.size());
    for (const Path& file : files)
        folders.insert(parentPath(file));
    return folders;
}

// The name a file manager shows for a folder. The desktop's own folders are named in the user's
// language on disk already, so the name is the folder's own.
QString displayName(const Path& folder)
{
    return lastComponent(folder);
}

} // namespace

SearchResultsModel::SearchResultsModel(const FoundFiles& found, Filter filter, const QList<Action>& actions,
                                       const Path& home, QObject* parent)
    : QObject(parent)
    , m_found(found)
    , m_query(found.text())
    , m_actions(actions)
    , m_filter(filter)
    , m_home(home)
{
    const QList<Path> byName = found.filesByName();
    // The files of filesByName() start checked, the others unchecked.
    m_checked = QSet<Path>(byName.begin(), byName.end());
    if (found.files().size() > collapseThreshold)
        m_collapsed = parentFolders(found.files());
    rebuildFolders();
}

SearchResultsModel::~SearchResultsModel() = default;

void SearchResultsModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    emit searchRequested(query);
}

void SearchResultsModel::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    emit isEditingChanged();
}

void SearchResultsModel::setSearching(bool searching)
{
    if (searching == m_searching)
        return;
    m_searching = searching;
    emit isSearchingChanged();
}

void SearchResultsModel::setSearchesText(bool searchesText)
{
    if (searchesText == m_searchesText)
        return;
    m_searchesText = searchesText;
    emit searchesTextChanged();
}

void SearchResultsModel::setFoldersWithoutText(const QStringList& folders)
{
    if (folders == m_foldersWithoutText)
        return;
    m_foldersWithoutText = folders;
    emit foldersWithoutTextChanged();
}

void SearchResultsModel::setFilter(Filter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit filterChanged();
    // Needs the new m_filter in place, because visibleItems() reads the folders of the current
    // filter.
    dropHiddenFocus();
    emit layoutChanged();
}

void SearchResultsModel::setFocus(const std::optional<Item>& focus)
{
    if (focus == m_focus)
        return;
    m_focus = focus;
    emit focusChanged();
}

void SearchResultsModel::setChecked(const QSet<Path>& checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    emit checkedChanged();
}

void SearchResultsModel::setCollapsedSet(const QSet<Path>& collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    emit collapsedChanged();
}

void SearchResultsModel::dropHiddenFocus()
{
    if (m_focus && !visibleItems().contains(*m_focus))
        setFocus(std::nullopt);
}

// ---- Content ----------------------------------------------------------------------------------

void SearchResultsModel::rebuildFolders()
{
    // One title per folder for the three filters: a title may read the disk.
    QHash<Path, QString> titles;
    for (const Filter filter : allFilters) {
        QList<Folder> folders;
        // Maps a folder to its position in folders, which stays valid because that list is only
        // appended to. A folder takes its place from its first file: a/1, b/2, a/3 gives a with 1
        // and 3, then b with 2.
        QHash<Path, qsizetype> index;
        for (const Path& file : files(filter)) {
            const Path folder = parentPath(file);
            auto found = index.constFind(folder);
            if (found == index.constEnd()) {
                found = index.insert(folder, folders.size());
                auto title = titles.constFind(folder);
                if (title == titles.constEnd())
                    title = titles.insert(folder, folderTitle(folder));
                folders.append(Folder{folder, *title, {}});
            }
            folders[*found].files.append(file);
        }
        m_foldersByFilter[position(filter)] = folders;
        emit foldersByFilterChanged();
    }
}

// Order matters: checks and folds are worked out while m_found still holds the old result, then
// the folder lists are rebuilt, and only then can dropHiddenFocus() judge whether the focused line
// still exists. Slots on checkedChanged and collapsedChanged still see the old folders;
// layoutChanged comes last, when everything agrees.
void SearchResultsModel::update(const FoundFiles& found)
{
    const QList<Path>& oldFiles = m_found.files();
    const QList<Path>& newFiles = found.files();
    const QSet<Path> oldSet(oldFiles.begin(), oldFiles.end());
    const QSet<Path> newSet(newFiles.begin(), newFiles.end());

    // Files still found keep the user's choice; name matches new to the list arrive checked.
    QSet<Path> checked = m_checked;
    // With a and b known and only a checked, a new result of a, b and a name match c leaves a and
    // c checked: b was in the old list, so it is not checked again.
    checked.intersect(newSet);
    for (const Path& file : found.filesByName())
        if (!oldSet.contains(file))
            checked.insert(file);
    setChecked(checked);

    const QSet<Path> oldFolders = parentFolders(oldFiles);
    const QSet<Path> newFolders = parentFolders(newFiles);
    QSet<Path> collapsed;
    // Crossing above the threshold folds everything, including folders the user had opened.
    // Otherwise surviving folders keep their fold; new folders arrive folded while the count stays
    // above the threshold, and open when it is at or below it.
    if (newFiles.size() > collapseThreshold && oldFiles.size() <= collapseThreshold) {
        collapsed = newFolders;
    } else {
        for (const Path& folder : std::as_const(m_collapsed))
            if (newFolders.contains(folder))
                collapsed.insert(folder);
        if (newFiles.size() > collapseThreshold)
            for (const Path& folder : newFolders)
                if (!oldFolders.contains(folder))
                    collapsed.insert(folder);
    }
    setCollapsedSet(collapsed);

    if (!(found == m_found)) {
        // oldFiles may refer into m_found, so it must not be read past this assignment.
        m_found = found;
        emit foundChanged();
    }
    rebuildFolders();
    setSearching(false);
    dropHiddenFocus();
    emit layoutChanged();
}

// ---- Queries ----------------------------------------------------------------------------------

QList<Path> SearchResultsModel::files(Filter filter) const
{
    return m_found.files(filter);
}

qint64 SearchResultsModel::count(Filter filter) const
{
    switch (filter) {
    case Filter::all:
        return m_found.files().size();
    case Filter::inText:
        return m_found.foundInText().size();
    case Filter::byName:
        return m_found.files().size() - m_found.foundInText().size();
    }
    return 0;
}

const QList<SearchResultsFolder>& SearchResultsModel::folders() const
{
    return m_foldersByFilter[position(m_filter)];
}

QList<SearchResultsItem> SearchResultsModel::visibleItems() const
{
    QList<Item> items;
    for (const Folder& folder : folders()) {
        items.append(Item::folder(folder.url));
        if (m_collapsed.contains(folder.url))
            continue;
        for (const Path& file : folder.files)
            items.append(Item::file(file));
    }
    return items;
}

QString SearchResultsModel::folderTitle(const Path& folder) const
{
    const QString home = QDir::cleanPath(m_home);
    const QString path = QDir::cleanPath(folder);
    // The trailing slash keeps /home/user2 from passing as inside /home/user. With that home,
    // /home/user/Docs/Work becomes "Docs / Work", while the home itself and folders outside it
    // show their full path.
    const QString prefix = home.endsWith(QLatin1Char('/')) ? home : home + QLatin1Char('/');
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return path;
    QStringList names;
    Path reached = home;
    for (const QString& piece : path.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        reached = appendingComponent(reached, piece);
        names.append(displayName(reached));
    }
    return names.join(QStringLiteral(" / "));
}

CheckState SearchResultsModel::checkState(const Folder& folder) const
{
    qsizetype checked = 0;
    for (const Path& file : folder.files)
        if (m_checked.contains(file))
            ++checked;
    // One of three files checked gives mixed; a folder without files gives unchecked, because this
    // test comes first.
    if (checked == 0)
        return CheckState::unchecked;
    return checked == folder.files.size() ? CheckState::checked : CheckState::mixed;
}

QList<Path> SearchResultsModel::checkedFiles() const
{
    QList<Path> checked;
    // Walks all found files, so a checked file counts even when the filter or a fold hides it, and
    // the result keeps the order of the found files.
    for (const Path& file : m_found.files())
        if (m_checked.contains(file))
            checked.append(file);
    return checked;
}

// ---- Checks, folds and the buttons ------------------------------------------------------------

void SearchResultsModel::toggleFile(const Path& file)
{
    if (!m_checked.remove(file))
        m_checked.insert(file);
    emit checkedChanged();
}

void SearchResultsModel::toggleFolder(const Folder& folder)
{
    // A mixed folder becomes fully checked. Only the files listed in the given folder change, so
    // those the filter leaves out keep their check.
    if (checkState(folder) == CheckState::checked) {
        for (const Path& file : folder.files)
            m_checked.remove(file);
    } else {
        for (const Path& file : folder.files)
            m_checked.insert(file);
    }
    emit checkedChanged();
}

void SearchResultsModel::setCollapsed(const Path& folder, bool collapsed)
{
    if (m_collapsed.contains(folder) == collapsed)
        return;
    if (collapsed) {
        m_collapsed.insert(folder);
        emit collapsedChanged();
        // The focused file's line vanishes with the fold, so its folder header takes the focus.
        // This happens before layoutChanged, so that its slots find the focus on a line that
        // exists.
        if (m_focus && m_focus->isFile() && parentPath(m_focus->url) == folder)
            setFocus(Item::folder(folder));
    } else {
        m_collapsed.remove(folder);
        emit collapsedChanged();
    }
    emit layoutChanged();
}

void SearchResultsModel::toggleCollapsed(const Path& folder)
{
    setFocus(Item::folder(folder));
    setEditing(false);
    setCollapsed(folder, !isCollapsed(folder));
}

void SearchResultsModel::open()
{
    const QList<Path> files = checkedFiles();
    if (files.isEmpty())
        return;
    emit openRequested(files);
}

void SearchResultsModel::choose(const Action& action)
{
    const QList<Path> files = checkedFiles();
    if (files.isEmpty() || !action.petal.isEnabled)
        return;
    emit choiceRequested(action.index, files);
}

void SearchResultsModel::requestClose()
{
    emit closeRequested();
}

// ---- Keyboard focus ---------------------------------------------------------------------------

void SearchResultsModel::select(const Item& item)
{
    setFocus(item);
    setEditing(false);
}

void SearchResultsModel::moveFocus(int step)
{
    const QList<Item> items = visibleItems();
    if (items.isEmpty())
        return;
    // A focus that is missing or not among the lines gives -1: a step down then starts at the
    // first line, a step up at the last. Otherwise the ends hold: on the last of 5 lines, index 4,
    // a step of 1 stays at 4.
    const qsizetype current = m_focus ? items.indexOf(*m_focus) : -1;
    qsizetype next;
    if (current < 0)
        next = step >= 1 ? 0 : items.size() - 1;
    else
        next = std::clamp<qsizetype>(current + step, 0, items.size() - 1);
    setFocus(items.at(next));
}

void SearchResultsModel::leaveField()
{
    setEditing(false);
    // An earlier focus is kept; without one, the first line gets it.
    if (!m_focus)
        moveFocus(1);
}

void SearchResultsModel::collapseFocus()
{
    if (!m_focus)
        return;
    // From a file, folding takes two presses: the first moves the focus to the header, the second
    // folds the folder.
    if (m_focus->isFile())
        setFocus(Item::folder(parentPath(m_focus->url)));
    else
        setCollapsed(m_focus->url, true);
}

void SearchResultsModel::expandFocus()
{
    if (m_focus && m_focus->isFolder())
        setCollapsed(m_focus->url, false);
}

void SearchResultsModel::toggleFocused()
{
    if (!m_focus)
        return;
    if (m_focus->isFile()) {
        toggleFile(m_focus->url);
        return;
    }
    // Looks the folder up under the current filter, so the toggle reaches just the files listed
    // for it there.
    for (const Folder& folder : folders())
        if (folder.url == m_focus->url) {
            toggleFolder(folder);
            return;
        }
}

std::optional<Path> SearchResultsModel::focusedFile() const
{
    if (m_focus && m_focus->isFile())
        return m_focus->url;
    return std::nullopt;
}

} // namespace quorvane
