#pragma once

#include "ui/onboarding/RoundedCard.h"

namespace quorvane {

class TokenLabel;

// One way to open the rosette: its keys (a key cap, or the recorder while it is being changed),
// then a title over a detail. The row being edited has the accent border and stays a container
// whose recorder can be reached; otherwise it is read as one element, by the accessible name its
// owner gives it.
class Way final : public RoundedCard
{
    Q_OBJECT
public:
    // The row owns `keys`.
    Way(const QString& title, const QString& detail, bool isActive, QWidget* keys, QWidget* parent = nullptr);

    bool isActive() const { return m_isActive; }
    QWidget* keys() const { return m_keys; }
    void setDetail(const QString& detail);
    TokenLabel* detailLabel() const { return m_detail; }

private:
    bool m_isActive;
    QWidget* m_keys;
    TokenLabel* m_detail;
};

} // namespace quorvane
