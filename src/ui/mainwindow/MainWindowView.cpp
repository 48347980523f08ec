#include "ui/mainwindow/MainWindowView.h"

#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/TokenPalette.h"
#include "ui/foundation/Tokens.h"
#include "ui/mainwindow/Drawing.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvane {

namespace {

void fill(QWidget* widget, const ColorToken& token)
{
    widget->setAutoFillBackground(true);
    TokenPalette::set(widget, QPalette::Window, token);
}

} // namespace

MainWindowView::MainWindowView(MainTab selection, std::function<void(MainTab)> select, Content content,
                               QWidget* parent)
    : QWidget(parent)
    , m_selection(selection)
    , m_select(std::move(select))
    , m_makeContent(std::move(content))
{
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    m_sidebar = new QWidget(this);
    m_sidebar->setFixedWidth(sidebarWidth);
    m_sidebar->setAccessibleName(tr("Onglets"));
    fill(m_sidebar, Tokens::background);
    auto* rows = new QVBoxLayout(m_sidebar);
    rows->setContentsMargins(12, 16, 12, 16);
    rows->setSpacing(2);
    // The band under the window's top edge; a widget, so that the rows' spacing follows it too.
    auto* band = new QWidget(m_sidebar);
    band->setFixedHeight(32);
    rows->addWidget(band);
    for (const MainTab tab : allMainTabs()) {
        auto* row = new PlainButton(m_sidebar);
        row->setFixedHeight(32);
        row->setAccessibleName(title(tab));
        row->action = [this, tab] { m_select(tab); };
        row->paint = [this, tab](QPainter& painter, const QRect& rect) {
            const bool selected = tab == m_selection;
            if (selected) {
                QPainterPath shape;
                shape.addRoundedRect(QRectF(rect), 8, 8);
                painter.fillPath(shape, Tokens::accentTint.color());
            }
            Drawing::symbol(painter, QRectF(8, 8, 16, 16), symbolName(tab), 12.8, Tokens::iconPrimary);
            Drawing::text(painter, QRectF(32, 0, rect.width() - 40, rect.height()), title(tab),
                          Tokens::font(13, selected ? QFont::Medium : QFont::Normal), Tokens::textPrimary);
        };
        rows->addWidget(row);
        m_rows.append(row);
    }
    rows->addStretch(1);
    columns->addWidget(m_sidebar);

    m_column = new QWidget(this);
    fill(m_column, Tokens::surface);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(m_column, 1);
    showContent();
}

void MainWindowView::setSelection(MainTab tab)
{
    if (tab == m_selection)
        return;
    m_selection = tab;
    showContent();
}

PlainButton* MainWindowView::row(MainTab tab) const
{
    return m_rows.value(allMainTabs().indexOf(tab));
}

void MainWindowView::showContent()
{
    for (PlainButton* row : std::as_const(m_rows)) {
        row->isSelected = allMainTabs().indexOf(m_selection) == m_rows.indexOf(row);
        row->update();
    }
    // The click that chose the tab may come from the old view: it goes once the click has returned.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = m_makeContent ? m_makeContent(m_selection, m_column) : nullptr;
    if (!m_content)
        m_content = new QWidget(m_column);
    m_column->layout()->addWidget(m_content);
    m_content->show();
}

} // namespace quorvane
