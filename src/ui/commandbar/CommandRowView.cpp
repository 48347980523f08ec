#include "ui/commandbar/CommandRowView.h"

namespace quorvane {

CommandRowView::CommandRowView(const CommandRow& row, bool isSelected, QWidget* parent)
    : CommandChoiceLine(symbol(row.action), row.title, row.detail, QStringLiteral("⏎"), parent)
    , m_row(row)
{
    setFixedHeight(lineHeight);
    setEnabled(row.isEnabled);
    setChosen(isSelected);
    setGroupOpacity(1);
}

void CommandRowView::setGroupOpacity(double groupOpacity)
{
    setOpacity(groupOpacity * (m_row.isEnabled ? 1 : disabledOpacity));
}

QSize CommandRowView::sizeHint() const
{
    return QSize(CommandChoiceLine::sizeHint().width(), lineHeight);
}

} // namespace quorvane
