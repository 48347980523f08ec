/*
 * Builds a row of a check mark and a coloured label, then presents the whole widget to assistive
 * technologies as one static text. label() reads the text back from the TokenLabel instead of
 * keeping a copy.
 */
#include "ui/onboarding/Done.h"

#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/Tokens.h"
#include "ui/onboarding/DiscMark.h"
#include "ui/onboarding/TokenLabel.h"

#include <QHBoxLayout>

namespace quorvane {

Done::Done(const QString& label, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The check mark in the success colour, 12 px semibold.
    row->addWidget(new DiscMark(14, std::nullopt, QStringLiteral("checkmark"), 12, Symbols::Weight::semibold,
                                Tokens::iconSuccess, this),
                   0, Qt::AlignVCenter);
    m_label = new TokenLabel(label, Tokens::font(12), Tokens::textSuccess, this);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    // The role comes before the name, as in Numbered: setting the name may already create the
    // accessible interface.
    presentAsOneElement(this, QAccessible::StaticText);
    setAccessibleName(label);
}

QString Done::label() const
{
    return m_label->plainText();
}

} // namespace quorvane
