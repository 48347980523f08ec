/*
 * Draws the search results as a column of line widgets and keeps only those near the visible part
 * alive. rebuild() takes the visible items from the model, computes their tops and the total
 * height, then has placeLines() create, move or retire widgets for the current scroll position. A
 * line copies the check, fold and focus state when it is constructed and does not refresh it, so a
 * change in the model shows only after rebuild(). Clicks go straight from a line's buttons to the
 * model.
 */
#include "ui/search/SearchResultsList.h"

#include "core/Paths.h"
#include "ui/foundation/CheckboxMark.h"
#include "ui/foundation/ListMarks.h"
#include "ui/foundation/OneLine.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/search/SearchResultsModel.h"
#include "ui/search/SearchResultsView.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace quorvane {

using Item = SearchResultsItem;

namespace {

// Lines this far above and below the visible part are built ahead of scrolling.
constexpr int buildMargin = 200;
// Where a line's check box ends and the rest of it begins; the box is drawn 8 from the left.
constexpr int checkWidth = 28;
constexpr double checkX = 8;

// Rounded up so that a box of this width is not a fraction of a pixel too narrow for its text,
// which could get the text elided.
double textWidth(const QString& text, const QFont& font)
{
    return std::ceil(QFontMetricsF(font).horizontalAdvance(OneLine::of(text)));
}

// The line behind its buttons: the folder header's quiet fill, then the focus mark.
class LineBackground : public QWidget
{
public:
    LineBackground(bool filled, bool focused, QWidget* parent)
        : QWidget(parent)
        , m_filled(filled)
        , m_focused(focused)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Tokens::surfaceRaised.color());
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        if (m_focused)
            ListMarks::focusHighlight(painter, QRectF(rect()));
    }

private:
    bool m_filled;
    bool m_focused;
};

// The state is captured by value, so the button goes on drawing it until the line is replaced.
// With no focus policy, a click leaves the keyboard focus where it was.
PlainButton* checkButton(CheckState state, QWidget* parent)
{
    auto* button = new PlainButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->paint = [state](QPainter& painter, const QRect& rect) {
        CheckboxMark::paint(painter, QPointF(checkX, (rect.height() - CheckboxMark::side) / 2), state,
                            platform::Appearance::current().settings());
    };
    return button;
}

// The check box and the rest of a line side by side.
void placeButtons(QWidget* line, PlainButton* check, PlainButton* rest)
{
    check->setGeometry(0, 0, checkWidth, line->height());
    rest->setGeometry(checkWidth, 0, std::max(0, line->width() - checkWidth), line->height());
}

class FolderLine final : public LineBackground
{
public:
    // The title, fold state and check state are read here once. The actions keep a plain pointer
    // to the model, which must outlive the line.
    FolderLine(SearchResultsModel& model, const SearchResultsFolder& folder, QWidget* parent)
        : LineBackground(true, model.focus() == Item::folder(folder.url), parent)
    {
        SearchResultsModel* m = &model;
        const CheckState state = model.checkState(folder);
        const bool collapsed = model.isCollapsed(folder.url);
        m_check = checkButton(state, this);
        m_check->setAccessibleName(SearchResultsView::folderCheckLabel(folder.title));
        // Captures a copy of the folder, since the model replaces its folder lists in
        // rebuildFolders while this line may still exist.
        m_check->action = [m, folder] { m->toggleFolder(folder); };

        m_header = new PlainButton(this);
        m_header->setFocusPolicy(Qt::NoFocus);
        m_header->isAccessibleHeader = true;
        m_header->setAccessibleName(SearchResultsView::folderHeaderLabel(folder.title, folder.files.size()));
        m_header->accessibleValue = SearchResultsView::foldValue(collapsed);
        const QString title = folder.title;
        const QString count = Wording::number(folder.files.size());
        m_header->paint = [title, count, collapsed](QPainter& painter, const QRect& rect) {
            // 4 from the check box, as 8 from the check mark's edge.
            const double h = rect.height();
            double x = checkX - 4;
            Symbols::paint(painter, QRectF(x, (h - 13) / 2, 13, 13), QStringLiteral("folder"),
                           Tokens::iconSecondary.color());
            x += 13 + 8;
            const QFont titleFont = Tokens::font(13, QFont::DemiBold);
            const QFont countFont = Tokens::font(11);
            const double countWidth = textWidth(count, countFont);
            const double chevronX = rect.width() - checkX - 12;
            // In a button 300 wide with a count 14 wide, the title starts at 25 and the chevron at
            // 280, which leaves 280 - 8 - 14 - 8 - 25 = 225 for the title. A title 60 wide puts
            // the count at 93, right behind it; one wider than 225 is cut, and the count then ends
            // 8 before the chevron. On a very narrow line the room stops at 0.
            const double room = std::max(0.0, chevronX - 8 - countWidth - 8 - x);
            const double titleWidth = std::min(textWidth(title, titleFont), room);
            // Cut at the left, so the innermost folder, at the end of the title, stays readable.
            ListMarks::text(painter, QRectF(x, 0, titleWidth, h), title, titleFont,
                            Tokens::textPrimary.color(), Qt::ElideLeft);
            x += titleWidth + 8;
            ListMarks::text(painter, QRectF(x, 0, countWidth, h), count, countFont,
                            Tokens::textSecondary.color(), Qt::ElideNone);
            ListMarks::chevron(painter, QRectF(chevronX, (h - 12) / 2, 12, 12), collapsed);
        };
        const Path url = folder.url;
        m_header->action = [m, url] { m->toggleCollapsed(url); };
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeButtons(this, m_check, m_header); }

private:
    PlainButton* m_check = nullptr;
    PlainButton* m_header = nullptr;
};

class FileLine final : public LineBackground
{
public:
    FileLine(SearchResultsModel& model, const Path& file, const QString& date, QWidget* parent)
        : LineBackground(false, model.focus() == Item::file(file), parent)
    {
        SearchResultsModel* m = &model;
        const bool checked = model.isChecked(file);
        const QString name = lastComponent(file);
        m_check = checkButton(checked ? CheckState::checked : CheckState::unchecked, this);
        m_check->setAccessibleName(SearchResultsView::fileCheckLabel(name, checked));
        m_check->action = [m, file] { m->toggleFile(file); };

        // Without query words there is no match to place, so the place is left out and the name
        // gets its room.
        const bool showsPlace = !model.found().words().isEmpty();
        const bool inText = model.found().foundInText().contains(file);
        const QString place = showsPlace ? Wording::matchPlace(inText) : QString();
        m_rest = new PlainButton(this);
        m_rest->setFocusPolicy(Qt::NoFocus);
        QStringList spoken{name};
        if (!place.isEmpty())
            spoken.append(place);
        if (!date.isEmpty())
            spoken.append(date);
        m_rest->setAccessibleName(spoken.join(QStringLiteral(", ")));
        m_rest->paint = [name, place, inText, date](QPainter& painter, const QRect& rect) {
            const double h = rect.height();
            // A fixed width keeps the dates in one column from line to line, however long each one
            // reads.
            const double dateWidth = 84;
            const double right = rect.width() - checkX;
            const QFont small = Tokens::font(12);
            ListMarks::text(painter, QRectF(right - dateWidth, 0, dateWidth, h), date, small,
                            Tokens::textSecondary.color(), Qt::ElideRight, Qt::AlignRight);
            // The line is filled from the right, so the name gets what remains. In a button 400
            // wide the date takes 308 to 392 and the name may reach 296; a place 40 wide then
            // takes 256 to 296 and the name ends at 244.
            double nameRight = right - dateWidth - 12;
            if (!place.isEmpty()) {
                const double placeWidth = textWidth(place, small);
                ListMarks::text(painter, QRectF(nameRight - placeWidth, 0, placeWidth, h), place, small,
                                (inText ? Tokens::textSecondary : Tokens::textPrimary).color(),
                                Qt::ElideNone);
                nameRight -= placeWidth + 12;
            }
            // 12 from the check mark's edge.
            const double x = checkX + CheckboxMark::side + 12 - checkWidth;
            ListMarks::text(painter, QRectF(x, 0, nameRight - x, h), name, Tokens::font(13),
                            Tokens::textPrimary.color(), Qt::ElideMiddle);
        };
        // A click here moves the focus and ends editing; the check changes only through the check
        // box.
        m_rest->action = [m, file] { m->select(Item::file(file)); };
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeButtons(this, m_check, m_rest); }

private:
    PlainButton* m_check = nullptr;
    PlainButton* m_rest = nullptr;
};

// A line may hold the button whose click led here: it goes once the click is over.
void retire(QWidget* line)
{
    // Hidden at once, because the widget lives until control returns to the event loop and would
    // otherwise show together with its replacement.
    line->hide();
    line->deleteLater();
}

} // namespace

SearchResultsList::SearchResultsList(SearchResultsModel& model, QScrollArea* scroll)
    : QWidget(nullptr)
    , m_model(model)
    , m_scroll(scroll)
{
}

SearchResultsList::~SearchResultsList() = default;

int SearchResultsList::lineHeight(const Item& item)
{
    return item.isFolder() ? folderLineHeight : fileLineHeight;
}

int SearchResultsList::contentHeight(const QList<Item>& items)
{
    // A header with two files gives 24 + 32 + 28 + 28 + 2 * 2 = 116; an empty list gives 24, the
    // paddings alone.
    int height = 2 * verticalPadding;
    for (const Item& item : items)
        height += lineHeight(item);
    if (items.size() > 1)
        height += int(items.size() - 1) * lineSpacing;
    return height;
}

void SearchResultsList::rebuild()
{
    for (QWidget* line : std::as_const(m_lines))
        retire(line);
    // Retired widgets must leave the map, or placeLines would take them as still usable.
    m_lines.clear();
    m_items = m_model.visibleItems();
    m_tops.clear();
    m_tops.reserve(m_items.size());
    m_index.clear();
    m_index.reserve(m_items.size());
    int y = verticalPadding;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        m_tops.append(y);
        m_index.insert(m_items.at(i), i);
        y += lineHeight(m_items.at(i)) + lineSpacing;
    }
    const int height = contentHeight(m_items);
    // setMinimumHeight can resize the widget at once and so run placeLines through resizeEvent;
    // the items, tops and index must be complete by then.
    if (height != m_contentHeight) {
        m_contentHeight = height;
        setMinimumHeight(height);
        updateGeometry();
    }
    placeLines();
}

std::optional<QRect> SearchResultsList::lineRect(const Item& item) const
{
    // Works from the computed tops, so it also answers for a line whose widget is not built. Lines
    // hidden by a fold or the filter are not in the index and give none.
    const auto found = m_index.constFind(item);
    if (found == m_index.constEnd())
        return std::nullopt;
    return QRect(sidePadding, m_tops.at(*found), std::max(0, width() - 2 * sidePadding), lineHeight(item));
}

void SearchResultsList::placeLines()
{
    // Scrolled to 1000 with a viewport 600 high, the band runs from 800 to 1800.
    const int viewTop = m_scroll->verticalScrollBar()->value() - buildMargin;
    const int viewBottom =
        m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() + buildMargin;
    // The first line that reaches into the band: lines are in order of their tops.
    const auto first = std::upper_bound(m_tops.cbegin(), m_tops.cend(), viewTop - folderLineHeight);
    const int lineWidth = std::max(0, width() - 2 * sidePadding);
    QHash<Item, QWidget*> kept;
    // One date for every line built now, so that they agree on "today".
    const QDateTime now = QDateTime::currentDateTime();
    for (qsizetype i = first - m_tops.cbegin(); i < m_items.size() && m_tops.at(i) <= viewBottom; ++i) {
        const Item& item = m_items.at(i);
        const int h = lineHeight(item);
        if (m_tops.at(i) + h < viewTop)
            continue;
        // Taking the lines out leaves in m_lines just those outside the band, which are retired
        // after the loop.
        QWidget* line = m_lines.take(item);
        if (!line)
            line = makeLine(item, now);
        if (!line)
            continue;
        line->setGeometry(sidePadding, m_tops.at(i), lineWidth, h);
        // A child created after its parent is shown stays hidden until show() is called.
        line->show();
        kept.insert(item, line);
    }
    for (QWidget* line : std::as_const(m_lines))
        retire(line);
    m_lines = kept;
}

QWidget* SearchResultsList::makeLine(const Item& item, const QDateTime& now)
{
    if (item.isFile()) {
        // A date reads the disk and formats through the locale: once per file and day.
        if (now.date() != m_datesDay) {
            m_dates.clear();
            m_datesDay = now.date();
        }
        auto date = m_dates.constFind(item.url);
        if (date == m_dates.constEnd())
            date = m_dates.insert(item.url, Wording::modificationDate(item.url, now));
        return new FileLine(m_model, item.url, *date, this);
    }
    // Gives null when the current filter has no such folder; placeLines then skips the line.
    for (const SearchResultsFolder& folder : m_model.folders())
        if (folder.url == item.url)
            return new FolderLine(m_model, folder, this);
    return nullptr;
}

void SearchResultsList::resizeEvent(QResizeEvent*)
{
    placeLines();
}

} // namespace quorvane
