#pragma once

#include "ui/onboarding/RoundedCard.h"

#include <QList>

namespace quorvane {

class TokenLabel;

// One thing the file manager page sets up: its name, a badge once it is done ("Trouvé",
// "Installé"), one line of explanation and, until it is done, its control (a button or an activity
// indicator). The card the user should act on now has the accent border; the others a hairline. A
// container whose control stays reachable.
class PermissionCard final : public RoundedCard
{
    Q_OBJECT
public:
    PermissionCard(const QString& title, const QString& doneText, QWidget* parent = nullptr);

    void setDetail(const QString& detail);
    void setState(bool isCurrent, bool isDone);
    // Adds a control the card may show (created once, so that the keyboard reaches the controls in
    // the order they stand); the card owns it.
    void addControl(QWidget* control);
    // Shows one of the controls added (none: no control).
    void setControl(QWidget* control);

    bool isCurrent() const { return m_isCurrent; }
    bool isDone() const { return m_isDone; }
    TokenLabel* titleLabel() const { return m_title; }
    TokenLabel* detailLabel() const { return m_detail; }
    QWidget* badge() const { return m_badge; }
    // The control shown (none once done).
    QWidget* control() const;

private:
    void apply();

    TokenLabel* m_title;
    QWidget* m_badge;
    TokenLabel* m_detail;
    QWidget* m_controlRow;
    QList<QWidget*> m_controls;
    QWidget* m_control = nullptr;
    bool m_isCurrent = false;
    bool m_isDone = false;
};

} // namespace quorvane
