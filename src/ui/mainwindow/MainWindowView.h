#pragma once

#include "ui/mainwindow/MainTab.h"

#include <QWidget>
#include <functional>

namespace quorvane {

class PlainButton;

// The main window's layout: a sidebar 208 wide (a 32-high band, then one row per tab, the selected
// one on an accent fill) and a content column with the selected tab's view. The selection belongs
// to the caller: a click on a row calls `select`, and the caller answers with `setSelection`,
// which builds the new tab's view through `content` (only for the selected tab, only on a change).
class MainWindowView final : public QWidget
{
    Q_OBJECT
public:
    using Content = std::function<QWidget*(MainTab tab, QWidget* parent)>;

    MainWindowView(MainTab selection, std::function<void(MainTab)> select, Content content,
                   QWidget* parent = nullptr);

    MainTab selection() const { return m_selection; }
    void setSelection(MainTab tab);
    QWidget* content() const { return m_content; }
    PlainButton* row(MainTab tab) const;

    static constexpr int sidebarWidth = 208;

private:
    void showContent();

    MainTab m_selection;
    std::function<void(MainTab)> m_select;
    Content m_makeContent;
    QWidget* m_sidebar = nullptr;
    QWidget* m_column = nullptr;
    QWidget* m_content = nullptr;
    QList<PlainButton*> m_rows;
};

} // namespace quorvane
