#pragma once

#include "ui/foundation/CheckState.h"
#include "ui/preview/PlanPreviewContent.h"

#include <QWidget>
#include <functional>

namespace quorvane {

class PreviewButton;

// The header of a group of operations, 28 high: the check box of the whole group, then the
// disclosure button (folder or red trash symbol, title, count, "Autre disque" badge, chevron).
class GroupHeader final : public QWidget
{
    Q_OBJECT
public:
    GroupHeader(const PlanPreviewContent::Group& group, CheckState state, bool isCollapsed,
                std::function<void()> toggle, std::function<void()> toggleCollapsed,
                QWidget* parent = nullptr);

    static constexpr int lineHeight = 28;

    static QString symbolName(PlanPreviewContent::Group::Kind kind);
    static QString checkLabel(const PlanPreviewContent::Group& group);
    static QString checkValue(CheckState state);
    static QString disclosureLabel(const PlanPreviewContent::Group& group);
    static QString disclosureValue(bool isCollapsed);

    PreviewButton* checkButton() const { return m_check; }
    PreviewButton* disclosureButton() const { return m_disclosure; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PreviewButton* m_check = nullptr;
    PreviewButton* m_disclosure = nullptr;
};

} // namespace quorvane
