#pragma once

#include "ui/preview/PlanPreviewContent.h"

#include <QWidget>

namespace quorvane {

// One file left alone, 24 high: the information symbol, the name (cut in its middle) and the reason
// (never cut), all in secondary text. It has no action.
class IgnoredRow final : public QWidget
{
    Q_OBJECT
public:
    explicit IgnoredRow(const PlanPreviewContent::IgnoredRow& row, QWidget* parent = nullptr);

    static constexpr int lineHeight = 24;
    static QString accessibleLabel(const PlanPreviewContent::IgnoredRow& row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlanPreviewContent::IgnoredRow m_row;
};

} // namespace quorvane
