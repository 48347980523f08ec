#include "ui/onboarding/Numbered.h"

#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/Tokens.h"
#include "ui/onboarding/DiscMark.h"
#include "ui/onboarding/TokenLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>

namespace quorvane {

Numbered::Numbered(int number, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_number(number)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The number, 12 px semibold in the accent text colour, on a tinted disc.
    row->addWidget(new DiscMark(discSide, Tokens::accentTint, QString::number(number),
                                Tokens::font(12, QFont::DemiBold), Tokens::textAccent, this),
                   0, Qt::AlignVCenter);
    auto* label = new TokenLabel(text, Tokens::font(13), Tokens::textPrimary, this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(label, 1);
    // The role first: naming the widget may already build its accessible interface.
    presentAsOneElement(this, QAccessible::StaticText);
    setAccessibleName(spoken(number, text));
}

QString Numbered::spoken(int number, const QString& text)
{
    return QCoreApplication::translate("Numbered", "%1. %2").arg(QString::number(number), text);
}

} // namespace quorvane
