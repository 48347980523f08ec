#pragma once

#include "ui/mainwindow/HistoryServices.h"
#include "ui/mainwindow/HistoryTab.h"
#include "ui/mainwindow/MainTab.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace quorvane {

class MainWindowView;

// The main window ("principale"): the layout around the selected tab, built afresh at every
// selection (the History tab with a new controller; the other tabs from `otherTab`, an empty column
// when it gives none). It keeps the desktop's decorations, opens at 960 × 640 and cannot be made
// smaller than 832 × 448. `appeared` runs each time it shows, `disappeared` each time it closes.
class MainWindow final : public QWidget
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<void(MainTab)> select;                 // a sidebar row was clicked
        std::function<QWidget*(MainTab, QWidget*)> otherTab; // Actions and General
        std::function<void()> appeared;
        std::function<void()> disappeared;
    };

    MainWindow(MainTab tab, HistoryServices history, Hooks hooks, QWidget* parent = nullptr);

    static constexpr QSize minimumContentSize{832, 448};
    static constexpr QSize defaultSize{960, 640};

    MainWindowView* view() const { return m_view; }
    // The History tab while it is shown.
    HistoryTab* historyTab() const { return m_history; }
    void setTab(MainTab tab);

public slots:
    // A run or an undo ended: the History tab, when shown, reads the journal again.
    void historyChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    HistoryServices m_services;
    Hooks m_hooks;
    MainWindowView* m_view;
    QPointer<HistoryTab> m_history;
    bool m_isShown = false;
};

} // namespace quorvane
