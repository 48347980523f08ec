/*
 * Lays out a title with a badge, a detail line and a row of controls, and switches between their
 * states. setState and setControl store what they are given and call apply, which derives the
 * title's colour, the badge, the control row and the border from it. Controls are added first with
 * addControl and then chosen with setControl.
 */
#include "ui/onboarding/PermissionCard.h"

#include "ui/foundation/Tokens.h"
#include "ui/onboarding/TintedCheck.h"
#include "ui/onboarding/TokenLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvane {

PermissionCard::PermissionCard(const QString& title, const QString& doneText, QWidget* parent)
    : RoundedCard(Tokens::surface, Tokens::border, 1, parent)
{
    setAccessibleName(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = new TokenLabel(title, Tokens::font(13, QFont::DemiBold), Tokens::textSecondary, this);
    m_title->setWordWrap(true);
    titleRow->addWidget(m_title, 1, Qt::AlignTop);
    // Wraps the check and its text, so that apply shows or hides both at once.
    m_badge = new QWidget(this);
    auto* badge = new QHBoxLayout(m_badge);
    badge->setContentsMargins(0, 0, 0, 0);
    badge->setSpacing(4);
    badge->addWidget(new TintedCheck(m_badge), 0, Qt::AlignVCenter);
    badge->addWidget(new TokenLabel(doneText, Tokens::font(12, QFont::Medium), Tokens::textSuccess, m_badge),
                     0, Qt::AlignVCenter);
    titleRow->addWidget(m_badge, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    m_detail = new TokenLabel(QString(), Tokens::font(13), Tokens::textSecondary, this);
    m_detail->setWordWrap(true);
    column->addWidget(m_detail);

    // The control stands 4 below the detail.
    m_controlRow = new QWidget(this);
    auto* controlRow = new QHBoxLayout(m_controlRow);
    controlRow->setContentsMargins(0, 4, 0, 0);
    controlRow->setSpacing(0);
    controlRow->addStretch(1);
    column->addWidget(m_controlRow);
    // Gives the starting look: neither current nor done, so no badge, no control row and a
    // hairline border.
    apply();
}

void PermissionCard::setDetail(const QString& detail)
{
    m_detail->setPlainText(detail);
}

void PermissionCard::setState(bool isCurrent, bool isDone)
{
    m_isCurrent = isCurrent;
    m_isDone = isDone;
    apply();
}

void PermissionCard::addControl(QWidget* control)
{
    control->setParent(m_controlRow);
    control->hide();
    // The index is the number of controls already there, so a new one goes after them and before
    // the stretch, which stays last.
    static_cast<QHBoxLayout*>(m_controlRow->layout())
        ->insertWidget(int(m_controls.size()), control, 0, Qt::AlignVCenter);
    m_controls.append(control);
}

// Expects a control passed to addControl before, or null. The choice is by pointer, and at most
// one control stays visible.
void PermissionCard::setControl(QWidget* control)
{
    m_control = control;
    for (QWidget* each : m_controls)
        each->setVisible(each == control);
    apply();
}

QWidget* PermissionCard::control() const
{
    // m_control is kept when the card is done, so the same control comes back if the state returns
    // to not done.
    return m_isDone ? nullptr : m_control;
}

void PermissionCard::apply()
{
    m_title->setColorToken(m_isCurrent || m_isDone ? Tokens::textPrimary : Tokens::textSecondary);
    m_badge->setVisible(m_isDone);
    m_controlRow->setVisible(!m_isDone && m_control);
    if (m_isCurrent)
        setBorder(Tokens::accent, 1.5);
    else
        setBorder(Tokens::border, 1);
}

} // namespace quorvane
