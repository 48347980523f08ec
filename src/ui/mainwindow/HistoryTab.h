#pragma once

#include "ui/mainwindow/HistoryServices.h"

#include <QWidget>

namespace quorvane {

class HistoryController;
class HistoryView;

// The History tab: a new controller, read at once, whose state the view shows; the view's clicks go
// to the controller. `historyChanged` (a run or an undo ended) reads the journal again; nothing else
// does. The controller and its reads end with the tab.
class HistoryTab final : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryTab(HistoryServices services, QWidget* parent = nullptr);

    HistoryController* controller() const { return m_controller; }
    HistoryView* view() const { return m_view; }

public slots:
    void historyChanged();

private:
    void present();

    HistoryController* m_controller;
    HistoryView* m_view;
};

} // namespace quorvane
