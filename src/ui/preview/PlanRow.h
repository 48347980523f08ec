#pragma once

#include "ui/preview/PlanPreviewContent.h"

#include <QWidget>
#include <functional>

namespace quorvane {

class PreviewButton;
class DestinationButton;

// The line of one operation, 24 high: the row button (check box, name, arrow and new name, and at
// the end the download note, or the note's reason while focused) and, when destinations may
// change, the destination control. Keeps no state; clicks go to the closures.
class PlanRow final : public QWidget
{
    Q_OBJECT
public:
    PlanRow(const PlanPreviewContent::Row& row, bool isChecked, bool isFocused, bool canChangeDestination,
            std::function<void()> toggle, std::function<void()> changeDestination, QWidget* parent = nullptr);

    static constexpr int lineHeight = 24;

    // The texts of the row button: its tooltip, its spoken label and value, and the trailing note
    // shown on the line (empty when none).
    static QString toolTipText(const PlanPreviewContent::Row& row);
    static QString accessibleLabel(const PlanPreviewContent::Row& row);
    static QString accessibleValue(bool isChecked);
    static QString trailingNote(const PlanPreviewContent::Row& row, bool isFocused);

    PreviewButton* rowButton() const { return m_rowButton; }
    DestinationButton* destinationButton() const { return m_destination; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PreviewButton* m_rowButton = nullptr;
    DestinationButton* m_destination = nullptr;
};

} // namespace quorvane
