#pragma once

#include "ui/commandbar/CommandChoiceLine.h"
#include "ui/commandbar/CommandRow.h"

namespace quorvane {

// The line of one action: its default symbol (never the icon the user chose for the petal), title
// and detail, 36 px high, the key cap "⏎" when it is the chosen action. A disabled row is drawn at
// 40 % and takes no click; the pointer entering it still calls `hover` (the model refuses it).
class CommandRowView final : public CommandChoiceLine
{
    Q_OBJECT
public:
    CommandRowView(const CommandRow& row, bool isSelected, QWidget* parent = nullptr);

    const CommandRow& row() const { return m_row; }

    static constexpr int lineHeight = 36;
    static constexpr double disabledOpacity = 0.4;

    // The opacity of the row when the whole group of rows is drawn at `groupOpacity`.
    void setGroupOpacity(double groupOpacity);

    QSize sizeHint() const override;

private:
    CommandRow m_row;
};

} // namespace quorvane
