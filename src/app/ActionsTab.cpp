#include "app/ActionsTab.h"

#include "app/Coordinator.h"
#include "app/MainWindowModel.h"
#include "ui/actions/ActionsView.h"

#include <QVBoxLayout>

namespace quorvane {

ActionsTab::ActionsTab(Coordinator& coordinator, MainWindowModel& model, ActionFormServices forms,
                       QWidget* parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_model(model)
{
    m_view = new ActionsView(
        m_coordinator.layout(), [this](const PetalLayout& layout) { m_coordinator.setLayout(layout); },
        m_model.actionDraft(), [this] { clearDraft(); }, std::move(forms), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
    connect(&m_coordinator, &Coordinator::layoutChanged, m_view,
            [this] { m_view->setLayout(m_coordinator.layout()); });
    connect(&m_coordinator, &Coordinator::layoutNotSaved, m_view, [this] { m_view->setSaveFailed(true); });
    m_view->setStorageNotice(m_coordinator.layoutStorageNotice());
    connect(&m_coordinator, &Coordinator::layoutStorageNoticeChanged, m_view,
            [this] { m_view->setStorageNotice(m_coordinator.layoutStorageNotice()); });
    connect(&m_model, &MainWindowModel::actionDraftChanged, m_view,
            [this] { m_view->setDraft(m_model.actionDraft()); });
}

void ActionsTab::clearDraft()
{
    m_model.setActionDraft(std::nullopt);
}

} // namespace quorvane
