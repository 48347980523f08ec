/*
 * Keeps the state of one preview and derives from it the visible lines, the summary, the plan to
 * run and the spoken text. Rows are indexed by id in m_rows and m_groupOfRow, and the check marks,
 * collapsed sections and focus refer to the content by id instead of being stored in it. Each
 * setter compares, stores, then emits, so a slot that reads the model back finds the new value.
 * setContent leaves the indexes alone, so reindex has to follow it.
 */
#include "ui/preview/PlanPreviewModel.h"

#include "ui/foundation/Wording.h"
#include "ui/preview/PreviewSentences.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {

using Group = PlanPreviewContent::Group;
using Row = PlanPreviewContent::Row;

namespace {

// The file of an ignored line, unless no path names it.
std::optional<Path> named(const PlanPreviewContent::IgnoredRow& ignored)
{
    return ignored.file.isEmpty() ? std::nullopt : std::optional<Path>(ignored.file);
}

} // namespace

PlanPreviewModel::PlanPreviewModel(const PlanPreviewContent& content, QObject* parent)
    : QObject(parent)
    , m_content(content)
{
    // Comes first because the loop below picks the rows to uncheck from m_rows.
    reindex();
    for (const Row& row : std::as_const(m_rows))
        if (isToCheck(row))
            m_unchecked.insert(row.id);
    // A plan of exactly 50 operations starts open, one of 51 starts collapsed. The ignored section
    // is added even when it has no lines, which is harmless because visibleItems then leaves it
    // out.
    if (operationCount() > collapseThreshold) {
        for (const Group& group : std::as_const(m_content.groups))
            m_collapsed.insert(Item::group(group.id));
        m_collapsed.insert(Item::ignoredGroup());
    }
}

PlanPreviewModel::~PlanPreviewModel() = default;

void PlanPreviewModel::setContent(const PlanPreviewContent& content)
{
    if (m_content == content)
        return;
    m_content = content;
    emit contentChanged();
}

void PlanPreviewModel::setUnchecked(const QSet<qint64>& unchecked)
{
    if (m_unchecked == unchecked)
        return;
    m_unchecked = unchecked;
    emit uncheckedChanged();
}

void PlanPreviewModel::setCollapsedSet(const QSet<Item>& collapsed)
{
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    emit collapsedChanged();
}

void PlanPreviewModel::setFocus(const std::optional<Item>& focus)
{
    if (m_focus == focus)
        return;
    m_focus = focus;
    emit focusChanged();
}

void PlanPreviewModel::setPackOffer(const std::optional<PackOffer>& offer)
{
    if (m_packOffer == offer)
        return;
    m_packOffer = offer;
    emit packOfferChanged();
}

// Builds both indexes aside and swaps in only what differs, so file facts that change no row cause
// no signal. If two rows shared an id, the later one would win in both indexes.
void PlanPreviewModel::reindex()
{
    QHash<qint64, Row> rows;
    QHash<qint64, QString> groupOfRow;
    rows.reserve(operationCount());
    groupOfRow.reserve(operationCount());
    for (const Group& group : std::as_const(m_content.groups))
        for (const Row& row : group.rows) {
            rows.insert(row.id, row);
            groupOfRow.insert(row.id, group.id);
        }
    // Slots on rowsChanged run while m_groupOfRow still holds the previous mapping, which is
    // replaced just after.
    if (rows != m_rows) {
        m_rows = std::move(rows);
        emit rowsChanged();
    }
    if (groupOfRow != m_groupOfRow) {
        m_groupOfRow = std::move(groupOfRow);
        emit groupOfRowChanged();
    }
}

void PlanPreviewModel::replaceContent(const PlanPreviewContent& content, const Path& file)
{
    // Goes up before any signal is sent, so file facts still being read for the old plan are
    // recognised as stale.
    ++m_generation;
    // Ids are positions in a plan and mean nothing in the next one, so the choices travel by file:
    // old ids become files here, and files become new ids after reindex. For example, a file
    // unchecked as row 4 that is now row 2 turns {4} into {2}. This has to happen before reindex
    // overwrites m_rows.
    QSet<Path> uncheckedFiles;
    for (qint64 id : std::as_const(m_unchecked))
        if (const auto it = m_rows.constFind(id); it != m_rows.constEnd())
            uncheckedFiles.insert(it->file);
    std::optional<Path> focusedFile;
    if (m_focus && m_focus->kind == Item::Kind::row)
        if (const auto it = m_rows.constFind(m_focus->id); it != m_rows.constEnd())
            focusedFile = it->file;

    setContent(content);
    reindex();

    // When a file has several rows, one unchecked row before is enough to leave all its rows
    // unchecked now.
    QSet<qint64> unchecked;
    for (const Row& row : std::as_const(m_rows))
        if (uncheckedFiles.contains(row.file) && row.file != file)
            unchecked.insert(row.id);
    setUnchecked(unchecked);

    // The intersection below drops the sections that no longer exist, while the ignored one stays
    // known even if the new content has no ignored files.
    QSet<Item> sections{Item::ignoredGroup()};
    for (const Group& group : std::as_const(m_content.groups))
        sections.insert(Item::group(group.id));
    setCollapsedSet(m_collapsed & sections);

    std::optional<Item> focus = m_focus;
    if (focusedFile) {
        // The old id could now belong to another file, so the search starts from nothing; if the
        // file has left the plan, the focus ends up empty.
        focus.reset();
        // The first row of the file in plan order, as the content lists them.
        for (const Group& group : std::as_const(m_content.groups))
            for (const Row& row : group.rows)
                if (row.file == *focusedFile && (!focus || row.id < focus->id))
                    focus = Item::row(row.id);
    } else if (focus && !visibleItems().contains(*focus)) {
        // A focused header or ignored line is kept only while the new content still shows it.
        focus.reset();
    }
    if (focus && focus->kind == Item::Kind::row) {
        // A row inside a collapsed section is not visible, so its header takes the focus instead.
        const Item group = Item::group(m_groupOfRow.value(focus->id));
        if (m_collapsed.contains(group))
            focus = group;
    }
    setFocus(focus);
    emit layoutChanged();
}

void PlanPreviewModel::readFileFactsInBackground()
{
    using Facts = PlanPreviewContent::FileFacts;
    // As a child of the model the watcher goes away with it, and its handler then never runs on a
    // destroyed model.
    auto* watcher = new QFutureWatcher<Facts>(this);
    // The handler compares this copy with the current number; a difference means that
    // replaceContent ran in between.
    const quint64 generation = m_generation;
    connect(watcher, &QFutureWatcher<Facts>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // The result count is zero when the work ended without giving a value, and calling
        // result() would then have nothing to return.
        if (generation != m_generation || watcher->future().resultCount() == 0)
            return;
        // The facts are merged into the content as it is now, and the generation stays the same
        // because the plan is still the same one.
        setContent(m_content.withFileFacts(watcher->result()));
        reindex();
    });
    // Set after the connection, so that a reading that ends at once is not missed. The worker gets
    // its own copy of the plan and does not share m_content with this thread.
    watcher->setFuture(QtConcurrent::run(&PlanPreviewContent::readFileFacts, m_content.plan));
}

std::optional<Row> PlanPreviewModel::row(qint64 id) const
{
    const auto it = m_rows.constFind(id);
    return it == m_rows.constEnd() ? std::nullopt : std::optional<Row>(*it);
}

std::optional<QRectF> PlanPreviewModel::rowFrame(const Path& file) const
{
    // The first row of the file in content order decides: if the view has not reported a frame for
    // it, the answer is none, even when a later row of the same file has one.
    for (const Group& group : m_content.groups)
        for (const Row& row : group.rows)
            if (row.file == file) {
                const auto frame = rowFrames.constFind(row.id);
                return frame == rowFrames.constEnd() ? std::nullopt : std::optional<QRectF>(*frame);
            }
    return std::nullopt;
}

CheckState PlanPreviewModel::checkState(const Group& group) const
{
    // Counts the unchecked rows: of three rows, 0 gives checked, 1 or 2 give mixed, 3 gives
    // unchecked. A group without rows counts as checked, since zero is tested first.
    qsizetype count = 0;
    for (const Row& row : group.rows)
        if (m_unchecked.contains(row.id))
            ++count;
    if (count == 0)
        return CheckState::checked;
    return count == group.rows.size() ? CheckState::unchecked : CheckState::mixed;
}

Plan PlanPreviewModel::checkedPlan() const
{
    // A row id is the position of its operation in the plan, which is why the index is looked up
    // directly in m_unchecked. With 10 operations and {2, 5} unchecked, 8 are copied in their
    // original order.
    Plan plan;
    plan.scope = m_content.plan.scope;
    const auto& operations = m_content.plan.operations;
    plan.operations.reserve(operations.size() - m_unchecked.size());
    for (qsizetype i = 0; i < operations.size(); ++i)
        if (!m_unchecked.contains(i))
            plan.operations.append(operations.at(i));
    return plan;
}

QList<PlanPreviewModel::Item> PlanPreviewModel::visibleItems() const
{
    // This order is shared by the keyboard, which steps through it, and by the view, which stacks
    // its lines from it. A collapsed section gives its header alone, and the ignored section comes
    // last, only when it has lines.
    QList<Item> items;
    for (const Group& group : m_content.groups) {
        const Item header = Item::group(group.id);
        items.append(header);
        if (!m_collapsed.contains(header))
            for (const Row& row : group.rows)
                items.append(Item::row(row.id));
    }
    if (!m_content.ignored.isEmpty()) {
        items.append(Item::ignoredGroup());
        if (!m_collapsed.contains(Item::ignoredGroup()))
            for (const auto& ignored : m_content.ignored)
                items.append(Item::ignored(ignored.id));
    }
    return items;
}

bool PlanPreviewModel::isToCheck(const Row& row) const
{
    return row.note && row.note->confidence == Confidence::toCheck;
}

QString PlanPreviewModel::summary() const
{
    QStringList texts;
    for (const PlanSummaryPart& part : summaryParts())
        texts.append(part.text);
    return texts.join(QStringLiteral(" · "));
}

QList<PlanSummaryPart> PlanPreviewModel::summaryParts() const
{
    using Kind = PlanSummaryPart::Kind;
    QList<PlanSummaryPart> parts;
    const qint64 n = operationCount();
    if (n == 0) {
        parts.append({Kind::nothing, tr("Aucune opération")});
    } else if (m_unchecked.size() >= n) {
        // With everything unchecked, the sentence that nothing is checked is left out when some
        // rows are to check, because the part counting those rows is added further down.
        const bool anyToCheck =
            std::any_of(m_rows.cbegin(), m_rows.cend(), [this](const Row& row) { return isToCheck(row); });
        if (!anyToCheck)
            parts.append({Kind::nothing, tr("Aucune opération cochée")});
    } else {
        qint64 binned = 0, renames = 0, copies = 0, downloads = 0, downloadBytes = 0;
        for (const Group& group : m_content.groups)
            for (const Row& row : group.rows) {
                if (m_unchecked.contains(row.id))
                    continue;
                // Each comparison adds 1 or 0. Downloads are counted apart from the kinds, so a
                // moved file that must be downloaded counts in both parts.
                binned += group.kind == Group::Kind::trash;
                renames += group.kind == Group::Kind::rename;
                copies += group.kind == Group::Kind::copy;
                if (row.download) {
                    ++downloads;
                    downloadBytes += row.download->bytes;
                }
            }
        // Moves are what remains once the other kinds are taken off: with 6 checked operations, of
        // which 1 binned, 2 renamed and none copied, 3 are moves.
        const qint64 moves = checkedCount() - binned - renames - copies;
        if (moves > 0)
            parts.append({Kind::moves, Wording::moves(moves)});
        if (downloads > 0)
            parts.append({Kind::download, Wording::toDownload(downloads, downloadBytes)});
        if (renames > 0)
            parts.append({Kind::renames, Wording::renames(renames)});
        if (copies > 0)
            parts.append({Kind::copies, Wording::copies(copies)});
        if (binned > 0)
            parts.append({Kind::binned, Wording::binned(binned)});
    }
    qint64 toCheck = 0;
    // Only rows still unchecked count, so the number falls as the user checks them.
    for (const Row& row : m_rows)
        toCheck += isToCheck(row) && m_unchecked.contains(row.id);
    if (toCheck > 0 && n != 0)
        parts.append({Kind::toCheck, Wording::toCheck(toCheck)});
    if (!m_content.ignored.isEmpty())
        parts.append({Kind::ignored, Wording::ignored(m_content.ignored.size())});
    return parts;
}

const Group* PlanPreviewModel::findGroup(const QString& id) const
{
    // The pointer returned leads into m_content and is good only until the content is replaced.
    for (const Group& group : m_content.groups)
        if (group.id == id)
            return &group;
    return nullptr;
}

const PlanPreviewContent::IgnoredRow* PlanPreviewModel::findIgnored(qint64 id) const
{
    for (const auto& ignored : m_content.ignored)
        if (ignored.id == id)
            return &ignored;
    return nullptr;
}

void PlanPreviewModel::toggle(const Item& item)
{
    // Ignored lines and their header have no check mark, so for them taking the focus is the whole
    // effect.
    setFocus(item);
    if (item.kind == Item::Kind::row) {
        QSet<qint64> unchecked = m_unchecked;
        if (!unchecked.remove(item.id))
            unchecked.insert(item.id);
        setUnchecked(unchecked);
    } else if (item.kind == Item::Kind::group) {
        const Group* group = findGroup(item.groupID);
        if (!group)
            return;
        QSet<qint64> unchecked = m_unchecked;
        // Only a fully checked group gets unchecked. A mixed one becomes checked first, so it
        // takes a second toggle to uncheck it.
        const bool uncheckAll = checkState(*group) == CheckState::checked;
        for (const Row& row : group->rows) {
            if (uncheckAll)
                unchecked.insert(row.id);
            else
                unchecked.remove(row.id);
        }
        setUnchecked(unchecked);
    }
}

void PlanPreviewModel::changeDestination(qint64 rowID)
{
    if (!m_content.canChangeDestination)
        return;
    const auto it = m_rows.constFind(rowID);
    if (it == m_rows.constEnd())
        return;
    // Copied before any signal goes out, because a slot may replace the content and rebuild m_rows
    // under the iterator.
    const Path file = it->file;
    setFocus(Item::row(rowID));
    emit destinationChangeRequested(file);
}

void PlanPreviewModel::answerPackOffer(bool download)
{
    // Cleared before the answer is sent, so a receiver already sees the model without an offer.
    setPackOffer(std::nullopt);
    if (download)
        emit packDownloadRequested();
    else
        emit packOfferDismissed();
    emit layoutChanged();
}

void PlanPreviewModel::requestClose()
{
    emit closeRequested();
}

void PlanPreviewModel::validate()
{
    emit validated();
}

void PlanPreviewModel::moveFocus(qint64 step)
{
    const QList<Item> items = visibleItems();
    if (items.isEmpty())
        return;
    // No focus, or a focus on a line that is not visible, gives -1: moving down then enters at the
    // first line and moving up at the last.
    const qsizetype at = m_focus ? items.indexOf(*m_focus) : -1;
    if (at < 0) {
        setFocus(step > 0 ? items.first() : items.last());
        return;
    }
    // The ends do not wrap: with 5 lines and the focus on index 4, a step of 1 gives 5, which is
    // clamped back to 4.
    const qint64 target = std::clamp<qint64>(at + step, 0, items.size() - 1);
    setFocus(items.at(target));
}

void PlanPreviewModel::collapseFocused()
{
    if (!m_focus)
        return;
    // Works in two stages: from a line inside a section the focus goes to the header, and from a
    // header the section collapses.
    switch (m_focus->kind) {
    case Item::Kind::row:
        if (const auto group = m_groupOfRow.constFind(m_focus->id); group != m_groupOfRow.constEnd())
            setFocus(Item::group(*group));
        break;
    case Item::Kind::ignored:
        setFocus(Item::ignoredGroup());
        break;
    case Item::Kind::group:
    case Item::Kind::ignoredGroup:
        setCollapsed(*m_focus, true);
        break;
    }
}

void PlanPreviewModel::expandFocused()
{
    if (!m_focus)
        return;
    switch (m_focus->kind) {
    // A row has nothing to expand, so the same key asks for another destination, which does
    // nothing when the content forbids it.
    case Item::Kind::row:
        changeDestination(m_focus->id);
        break;
    case Item::Kind::ignored:
        break;
    case Item::Kind::group:
    case Item::Kind::ignoredGroup:
        setCollapsed(*m_focus, false);
        break;
    }
}

void PlanPreviewModel::setCollapsed(const Item& item, bool collapsed)
{
    // Nothing is sent, layoutChanged included, when the section is already in the wanted state.
    if (m_collapsed.contains(item) == collapsed)
        return;
    QSet<Item> next = m_collapsed;
    if (!collapsed) {
        next.remove(item);
        setCollapsedSet(next);
    } else {
        next.insert(item);
        setCollapsedSet(next);
        // The focused line has just been hidden by its own section, so the header takes over;
        // otherwise the next arrow key would not find the focus and would start again from an end
        // of the list.
        if (m_focus && m_focus->kind == Item::Kind::ignored && item.kind == Item::Kind::ignoredGroup)
            setFocus(item);
        else if (m_focus && m_focus->kind == Item::Kind::row && item.kind == Item::Kind::group &&
                 m_groupOfRow.contains(m_focus->id) && m_groupOfRow.value(m_focus->id) == item.groupID)
            setFocus(item);
    }
    emit layoutChanged();
}

void PlanPreviewModel::toggleCollapsed(const Item& item)
{
    // With the focus already on the header, setCollapsed has no hidden focus to rescue.
    setFocus(item);
    setCollapsed(item, !m_collapsed.contains(item));
}

void PlanPreviewModel::toggleFocused()
{
    if (m_focus)
        toggle(*m_focus);
}

std::optional<Path> PlanPreviewModel::focusedFile() const
{
    // Only the first group is looked at; when it has no rows, the first ignored file is used
    // instead.
    if (!m_focus) {
        if (!m_content.groups.isEmpty() && !m_content.groups.first().rows.isEmpty())
            return m_content.groups.first().rows.first().file;
        if (!m_content.ignored.isEmpty())
            return named(m_content.ignored.first());
        return std::nullopt;
    }
    switch (m_focus->kind) {
    case Item::Kind::row:
        if (const auto it = m_rows.constFind(m_focus->id); it != m_rows.constEnd())
            return it->file;
        return std::nullopt;
    case Item::Kind::group:
        if (const Group* group = findGroup(m_focus->groupID); group && !group->rows.isEmpty())
            return group->rows.first().file;
        return std::nullopt;
    case Item::Kind::ignored:
        if (const auto* ignored = findIgnored(m_focus->id))
            return named(*ignored);
        return std::nullopt;
    case Item::Kind::ignoredGroup:
        if (!m_content.ignored.isEmpty())
            return named(m_content.ignored.first());
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> PlanPreviewModel::focusAnnouncement() const
{
    if (!m_focus)
        return std::nullopt;
    switch (m_focus->kind) {
    case Item::Kind::row: {
        const auto it = m_rows.constFind(m_focus->id);
        if (it == m_rows.constEnd())
            return std::nullopt;
        // The confidence and the reason are added only when the note has them, so a row without a
        // note is read as its name and check state.
        QStringList parts{it->name, PreviewSentences::checked(isChecked(it->id))};
        if (it->note && it->note->confidence)
            parts.append(Wording::confidence(*it->note->confidence));
        if (it->note && it->note->reason)
            parts.append(*it->note->reason);
        return parts.join(QStringLiteral(", "));
    }
    case Item::Kind::group: {
        const Group* group = findGroup(m_focus->groupID);
        if (!group)
            return std::nullopt;
        return group->title + QStringLiteral(", ") + Wording::items(group->rows.size()) +
               QStringLiteral(", ") + PreviewSentences::collapsed(m_collapsed.contains(*m_focus));
    }
    case Item::Kind::ignoredGroup:
        return PreviewSentences::ignoredSection(m_content.ignored.size());
    case Item::Kind::ignored:
        if (const auto* ignored = findIgnored(m_focus->id))
            return PreviewSentences::ignoredFile(ignored->name, ignored->reason);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace quorvane
