#pragma once

#include "ui/search/SearchResultsItem.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

class QDateTime;
class QScrollArea;

namespace quorvane {

class SearchResultsModel;

// The scrolled list of the search results window: for each folder of the current filter its
// header line (32 high), then, unless folded, one line per file (28 high), 2 apart, inset 16 on
// the sides and 12 above and below. Only the lines in and near the visible part are built; each is
// placed where the line heights put it. Lines show the model's checks, folds and focus and change
// them through the model's operations. Main thread.
class SearchResultsList final : public QWidget
{
    Q_OBJECT
public:
    SearchResultsList(SearchResultsModel& model, QScrollArea* scroll);
    ~SearchResultsList() override;

    static constexpr int folderLineHeight = 32;
    static constexpr int fileLineHeight = 28;
    static constexpr int lineSpacing = 2;
    static constexpr int sidePadding = 16;
    static constexpr int verticalPadding = 12;

    static int lineHeight(const SearchResultsItem& item);
    // The height of the lines with their spacing and the paddings.
    static int contentHeight(const QList<SearchResultsItem>& items);

    // Reads the model's lines again and builds the visible ones anew.
    void rebuild();
    // Builds the lines that came into view and drops those far from it.
    void placeLines();

    int contentHeight() const { return m_contentHeight; }
    // The line's rectangle in the list, or none when the line is not shown.
    std::optional<QRect> lineRect(const SearchResultsItem& item) const;
    // The widget of a line when it is built.
    QWidget* line(const SearchResultsItem& item) const { return m_lines.value(item); }
    qsizetype builtLineCount() const { return m_lines.size(); }

    QSize sizeHint() const override { return {width(), m_contentHeight}; }
    QSize minimumSizeHint() const override { return {0, m_contentHeight}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeLine(const SearchResultsItem& item, const QDateTime& now);

    SearchResultsModel& m_model;
    QScrollArea* m_scroll;
    QList<SearchResultsItem> m_items;
    QList<int> m_tops;
    QHash<SearchResultsItem, qsizetype> m_index;
    QHash<SearchResultsItem, QWidget*> m_lines;
    // The modification dates shown, by file, as they read on `m_datesDay`.
    QHash<Path, QString> m_dates;
    QDate m_datesDay;
    int m_contentHeight = 0;
};

} // namespace quorvane
