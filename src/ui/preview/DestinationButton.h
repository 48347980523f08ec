#pragma once

#include "ui/preview/PreviewButton.h"
#include "ui/preview/RowNote.h"

#include <optional>

namespace quorvane {

// The control at the end of a row that asks for another destination: a chip (20 high, corner
// radius 6, control fill) holding the confidence bars and label of the row's note, or an up-down
// chevron without a confidence.
class DestinationButton final : public PreviewButton
{
    Q_OBJECT
public:
    DestinationButton(const std::optional<RowNote>& note, const QString& name, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    static QString toolTipText(const std::optional<RowNote>& note);
    static QString accessibleLabel(const QString& name);
    static QString confidenceLabel(const std::optional<RowNote>& note);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Confidence> confidence() const;

    std::optional<RowNote> m_note;
};

} // namespace quorvane
