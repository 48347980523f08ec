/*
 * Builds a check beside a title and a detail line, all in the constructor; the texts don't change
 * afterwards.
 */
#include "ui/onboarding/Promise.h"

#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/Tokens.h"
#include "ui/onboarding/TintedCheck.h"
#include "ui/onboarding/TokenLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvane {

Promise::Promise(const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new TintedCheck(this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* titleLabel = new TokenLabel(title, Tokens::font(13, QFont::DemiBold), Tokens::textPrimary, this);
    titleLabel->setWordWrap(true);
    auto* detailLabel = new TokenLabel(detail, Tokens::font(13), Tokens::textSecondary, this);
    detailLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addWidget(detailLabel);
    // The stretch gives the texts all the width the check leaves, which is where they wrap.
    row->addLayout(column, 1);
    presentAsOneElement(this, QAccessible::StaticText);
    // The name has to carry both texts, since the row is presented as a single element: "A" and
    // "B" become "A, B".
    setAccessibleName(title + QStringLiteral(", ") + detail);
}

} // namespace quorvane
