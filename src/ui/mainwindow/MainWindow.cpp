#include "ui/mainwindow/MainWindow.h"

#include "ui/foundation/WindowFit.h"
#include "ui/mainwindow/HistoryTab.h"
#include "ui/mainwindow/MainWindowView.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace quorvane {

MainWindow::MainWindow(MainTab tab, HistoryServices history, Hooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_services(std::move(history))
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("principale"));
    setWindowTitle(QStringLiteral("Quorvane"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);
    // On a small screen, no larger than the area the desktop's panels leave, and inside it.
    WindowFit::keep(this);
    m_view = new MainWindowView(
        tab,
        [this](MainTab chosen) {
            if (m_hooks.select)
                m_hooks.select(chosen);
        },
        [this](MainTab shown, QWidget* column) -> QWidget* {
            if (shown == MainTab::history) {
                m_history = new HistoryTab(m_services, column);
                return m_history;
            }
            return m_hooks.otherTab ? m_hooks.otherTab(shown, column) : nullptr;
        },
        this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
}

void MainWindow::setTab(MainTab tab)
{
    m_view->setSelection(tab);
}

void MainWindow::historyChanged()
{
    if (m_history)
        m_history->historyChanged();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_isShown)
        return;
    m_isShown = true;
    if (m_hooks.appeared)
        m_hooks.appeared();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!m_isShown)
        return;
    m_isShown = false;
    if (m_hooks.disappeared)
        m_hooks.disappeared();
}

} // namespace quorvane
