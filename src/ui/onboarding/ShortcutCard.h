#pragma once

#include "ui/onboarding/RoundedCard.h"

namespace quorvane {

class KeyCap;
class TokenLabel;

// One keyboard shortcut as a card: the keys on a key cap, what they do and one sentence more, kept
// at the top of the card so that cards side by side take the height of the tallest. Read as one
// element: the keys, the title and the detail together.
class ShortcutCard final : public RoundedCard
{
    Q_OBJECT
public:
    ShortcutCard(const QString& keys, const QString& title, const QString& detail, QWidget* parent = nullptr);

    QString keys() const;
    void setKeys(const QString& keys);
    QString detail() const;
    void setDetail(const QString& detail);
    KeyCap* keyCap() const { return m_keyCap; }

private:
    void name();

    KeyCap* m_keyCap;
    TokenLabel* m_title;
    TokenLabel* m_detail;
};

} // namespace quorvane
