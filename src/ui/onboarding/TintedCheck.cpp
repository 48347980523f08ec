/*
 * Supplies DiscMark with the constant size, colours and symbol of a bold accent check mark.
 */
#include "ui/onboarding/TintedCheck.h"

#include "ui/foundation/Tokens.h"

namespace quorvane {

TintedCheck::TintedCheck(QWidget* parent)
    : DiscMark(side, Tokens::accentTint, QStringLiteral("checkmark"), 10.8, Symbols::Weight::bold,
               Tokens::textAccent, parent)
{
}

} // namespace quorvane
