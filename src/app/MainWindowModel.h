#pragma once

#include "app/OpenMainWindow.h"
#include "ui/mainwindow/MainTab.h"
#include "ui/rosette/ActionDraft.h"

#include <QObject>
#include <optional>

namespace quorvane {

// The process-wide model behind the main window: the tab it shows (kept while it is closed), a
// custom action waiting for the actions editor, and the means to open the window. `tab` and
// `actionDraft` notify only on a change; every write of `open` notifies. Main thread.
class MainWindowModel final : public QObject
{
    Q_OBJECT
public:
    // Created on first use, kept for the life of the process.
    static MainWindowModel& shared();

    explicit MainWindowModel(QObject* parent = nullptr);

    MainTab tab() const { return m_tab; }
    void setTab(MainTab tab);
    const std::optional<ActionDraft>& actionDraft() const { return m_actionDraft; }
    void setActionDraft(const std::optional<ActionDraft>& draft);
    const std::optional<OpenMainWindow>& open() const { return m_open; }
    void setOpen(const std::optional<OpenMainWindow>& open);

signals:
    void tabChanged();
    void actionDraftChanged();
    void openChanged();

private:
    MainTab m_tab = MainTab::history;
    std::optional<ActionDraft> m_actionDraft;
    std::optional<OpenMainWindow> m_open;
};

} // namespace quorvane
