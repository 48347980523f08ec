/*
 * Keeps the plain number beside the localized text given to the key cap, and changes both
 * together.
 */
#include "ui/actions/PetalKey.h"

#include "ui/foundation/Wording.h"

namespace quorvane {

PetalKey::PetalKey(int number, QWidget* parent)
    : KeyCap(Wording::locale().toString(number), parent)
    , m_number(number)
{
}

void PetalKey::setNumber(int number)
{
    m_number = number;
    setKeys(Wording::locale().toString(number));
}

} // namespace quorvane
