#include "app/MainWindowModel.h"

namespace quorvane {

MainWindowModel& MainWindowModel::shared()
{
    static MainWindowModel* model = new MainWindowModel;
    return *model;
}

MainWindowModel::MainWindowModel(QObject* parent)
    : QObject(parent)
{
}

void MainWindowModel::setTab(MainTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

void MainWindowModel::setActionDraft(const std::optional<ActionDraft>& draft)
{
    if (draft == m_actionDraft)
        return;
    m_actionDraft = draft;
    emit actionDraftChanged();
}

void MainWindowModel::setOpen(const std::optional<OpenMainWindow>& open)
{
    m_open = open;
    emit openChanged();
}

} // namespace quorvane
