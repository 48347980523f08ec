/*
 * Stacks a key cap, a title and a detail in a rounded card and gives the card one accessible name
 * made of the three. The texts live in the child widgets alone, so a setter writes to its child
 * first and then has the name rebuilt.
 */
#include "ui/onboarding/ShortcutCard.h"

#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/KeyCap.h"
#include "ui/foundation/Tokens.h"
#include "ui/onboarding/TokenLabel.h"

#include <QVBoxLayout>

namespace quorvane {

ShortcutCard::ShortcutCard(const QString& keys, const QString& title, const QString& detail, QWidget* parent)
    : RoundedCard(Tokens::surfaceSolid, Tokens::border, 1, parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(8);
    m_keyCap = new KeyCap(keys, this);
    stack->addWidget(m_keyCap, 0, Qt::AlignLeft);
    // Comes on top of the layout's spacing of 8, for a wider gap under the key cap.
    stack->addSpacing(4);
    m_title = new TokenLabel(title, Tokens::font(13, QFont::DemiBold), Tokens::textPrimary, this);
    m_title->setWordWrap(true);
    stack->addWidget(m_title);
    m_detail = new TokenLabel(detail, Tokens::font(12), Tokens::textSecondary, this);
    m_detail->setWordWrap(true);
    stack->addWidget(m_detail);
    stack->addStretch(1);
    presentAsOneElement(this, QAccessible::StaticText);
    name();
}

QString ShortcutCard::keys() const
{
    return m_keyCap->keys();
}

void ShortcutCard::setKeys(const QString& keys)
{
    m_keyCap->setKeys(keys);
    name();
}

QString ShortcutCard::detail() const
{
    return m_detail->plainText();
}

void ShortcutCard::setDetail(const QString& detail)
{
    m_detail->setPlainText(detail);
    name();
}

// Reads all three children, so the constructor calls it last; a setter that skipped it would leave
// the old words in the name.
void ShortcutCard::name()
{
    setAccessibleName(m_keyCap->keys() + QStringLiteral(", ") + m_title->plainText() + QStringLiteral(", ") +
                      m_detail->plainText());
}

} // namespace quorvane
