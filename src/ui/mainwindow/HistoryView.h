#pragma once

#include "ui/mainwindow/HistoryRow.h"

#include <QScrollArea>
#include <QSet>
#include <functional>

class QVBoxLayout;

namespace quorvane {

class HistoryRowView;
class PlainButton;

// The History tab's page: the heading, then the error line, the runs grouped by period (each period
// folds from its header; a rounded card of rows with hairlines between them), the line saying that
// the history is being read, or the empty state.
// Pure view: it shows what it is given and reports the user's clicks through the callbacks with the
// run's id; it keeps only which periods the user folded.
class HistoryView final : public QScrollArea
{
    Q_OBJECT
public:
    using RunCallback = std::function<void(std::int64_t runID)>;

    HistoryView(RunCallback onToggle, RunCallback onUndo, RunCallback onRestoreModified,
                QWidget* parent = nullptr);

    // Shows new values; `loading` (the rows not read yet) matters only while there are none. Rows
    // whose place and period are unchanged are updated where they stand; otherwise the page is laid
    // out again.
    void setContent(const QList<HistoryRow>& rows, bool loading, bool couldNotLoad,
                    const QSet<std::int64_t>& expanded);

    const QSet<HistoryPeriod>& folded() const { return m_folded; }
    // The distinct periods of the rows, most recent first.
    static QList<HistoryPeriod> periods(const QList<HistoryRow>& rows);
    static QString subtitle();
    static QString errorText();
    static QString loadingText();
    // The header of a period reads its title and its count; its value says whether it is folded.
    static QString periodLabel(HistoryPeriod period, qsizetype count);
    static QString periodValue(bool folded);

    HistoryRowView* rowView(std::int64_t runID) const;
    PlainButton* periodHeader(HistoryPeriod period) const;

private:
    // What the page shows under its heading.
    enum class Body
    {
        error,
        runs,
        loading,
        empty,
    };
    Body body() const;
    void rebuild();
    void toggleFolded(HistoryPeriod period);

    RunCallback m_onToggle;
    RunCallback m_onUndo;
    RunCallback m_onRestoreModified;
    QList<HistoryRow> m_rows;
    bool m_loading = false;
    bool m_couldNotLoad = false;
    QSet<std::int64_t> m_expanded;
    QSet<HistoryPeriod> m_folded;
    QHash<std::int64_t, HistoryRowView*> m_rowViews;
    QHash<HistoryPeriod, PlainButton*> m_headers;
};

} // namespace quorvane
