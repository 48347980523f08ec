#pragma once

#include "ui/mainwindow/HistoryRow.h"

#include <QWidget>
#include <functional>

namespace quorvane {

class PlainButton;

// One run of the history: its summary line (symbol, title and date, what it moved), its undo state
// with the button that applies, and, when open, its files. Pure view: it shows the row it is given
// and reports clicks through the callbacks.
class HistoryRowView final : public QWidget
{
    Q_OBJECT
public:
    HistoryRowView(const HistoryRow& row, bool isExpanded, std::function<void()> toggle,
                   std::function<void()> undo, std::function<void()> restoreModified,
                   QWidget* parent = nullptr);

    const HistoryRow& row() const { return m_row; }
    bool isExpanded() const { return m_isExpanded; }
    // Shows another state of the same run; rebuilds only when it differs.
    void update(const HistoryRow& row, bool isExpanded);

    // The sentence of a status: "annulable", "Annulé", the blocked or modified sentence, … (empty
    // while checking).
    static QString statusText(const HistoryRow::Status& status);
    // The run read as one: title, date, summary and status, those not empty, joined with ", ".
    static QString accessibleLabel(const HistoryRow& row);
    // How a file line reads aloud, and its tooltip.
    static QString itemLabel(const HistoryRow::Item& item);
    static QString itemToolTip(const HistoryRow::Item& item);

    PlainButton* summaryButton() const { return m_summary; }
    // The button of the status area, none when the status has none.
    QWidget* statusButton() const { return m_statusButton; }

private:
    void build();

    HistoryRow m_row;
    bool m_isExpanded;
    std::function<void()> m_toggle;
    std::function<void()> m_undo;
    std::function<void()> m_restoreModified;
    PlainButton* m_summary = nullptr;
    QWidget* m_statusButton = nullptr;
};

} // namespace quorvane
