#include "ui/mainwindow/HistoryTab.h"

#include "ui/mainwindow/HistoryController.h"
#include "ui/mainwindow/HistoryView.h"

#include <QVBoxLayout>

namespace quorvane {

HistoryTab::HistoryTab(HistoryServices services, QWidget* parent)
    : QWidget(parent)
    , m_controller(new HistoryController(std::move(services), this))
{
    m_view = new HistoryView([this](std::int64_t id) { m_controller->toggle(id); },
                             [this](std::int64_t id) { m_controller->undo(id); },
                             [this](std::int64_t id) { m_controller->restoreModified(id); }, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
    for (auto signal : {&HistoryController::rowsChanged, &HistoryController::loadingChanged,
                        &HistoryController::couldNotLoadChanged, &HistoryController::expandedChanged})
        connect(m_controller, signal, this, &HistoryTab::present);
    m_controller->reload();
}

void HistoryTab::historyChanged()
{
    m_controller->reload();
}

void HistoryTab::present()
{
    m_view->setContent(m_controller->rows(), m_controller->loading(), m_controller->couldNotLoad(),
                       m_controller->expanded());
}

} // namespace quorvane
