/*
 * Lays out a row with the keys widget on the left and a title over a detail in the remaining
 * width. Whether the row is active is settled at construction, where it decides both the border
 * and the accessible structure, so switching that state takes a new Way.
 */
#include "ui/onboarding/Way.h"

#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/Tokens.h"
#include "ui/onboarding/TokenLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvane {

Way::Way(const QString& title, const QString& detail, bool isActive, QWidget* keys, QWidget* parent)
    : RoundedCard(Tokens::surfaceSolid, isActive ? Tokens::borderSelected : Tokens::border,
                  isActive ? 1.5 : 1, parent)
    , m_isActive(isActive)
    , m_keys(keys)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    // The keys take at least 80, so that the titles of the rows line up.
    auto* keysBox = new QWidget(this);
    keysBox->setMinimumWidth(80);
    auto* keysLayout = new QHBoxLayout(keysBox);
    keysLayout->setContentsMargins(0, 0, 0, 0);
    // Reparenting hands the widget to the row, which then deletes it with its other children;
    // `keys` must not be null.
    keys->setParent(keysBox);
    keysLayout->addWidget(keys, 0, Qt::AlignLeft | Qt::AlignVCenter);
    keysLayout->addStretch(1);
    row->addWidget(keysBox, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(new TokenLabel(title, Tokens::font(13, QFont::DemiBold), Tokens::textPrimary, this));
    m_detail = new TokenLabel(detail, Tokens::font(12), Tokens::textSecondary, this);
    m_detail->setWordWrap(true);
    column->addWidget(m_detail);
    row->addLayout(column, 1);
    if (!isActive)
        presentAsOneElement(this, QAccessible::StaticText);
}

// Updates the label alone: the row's own accessible name is left as it was, so the owner has to
// renew it too.
void Way::setDetail(const QString& detail)
{
    m_detail->setPlainText(detail);
}

} // namespace quorvane
