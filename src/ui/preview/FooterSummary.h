#pragma once

#include "ui/preview/PlanSummaryPart.h"

#include <QFont>
#include <QList>
#include <QWidget>

namespace quorvane {

// The preview footer's sentence on one line, in 12 px secondary text. When the whole sentence is
// wider than the line, the parts that matter least are shortened first: the files left alone, then
// the copies, the renames, the downloads and the moves, each cut after a whole word and, when little
// of it would be left, replaced by "…". What goes to the Trash and what needs checking is never shortened.
// For assistive technologies it is the whole sentence.
class FooterSummary final : public QWidget
{
public:
    explicit FooterSummary(QWidget* parent = nullptr);

    void setParts(const QList<PlanSummaryPart>& parts);
    // The whole sentence, and the sentence as drawn at the present width.
    QString text() const;
    QString shownText() const;

    // The sentence made of `parts` that fits `width` when drawn in `font`.
    static QString fitted(const QList<PlanSummaryPart>& parts, const QFont& font, double width);
    static QFont textFont();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<PlanSummaryPart> m_parts;
};

} // namespace quorvane
