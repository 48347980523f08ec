#pragma once

#include "ui/onboarding/OnboardingFlow.h"

#include <QList>
#include <QWidget>

class QAbstractButton;

namespace quorvane {

// The row of six step bars of the first-run window: the bars up to the current page are filled
// with the accent, the later ones with the border colour; a bar whose page was reached takes the
// user back to it. Holds the flow it was last given and reports a tap as a new flow.
class StepBars final : public QWidget
{
    Q_OBJECT
public:
    explicit StepBars(const OnboardingFlow& flow, QWidget* parent = nullptr);

    const OnboardingFlow& flow() const { return m_flow; }
    void setFlow(const OnboardingFlow& flow);
    QAbstractButton* bar(OnboardingStep step) const;

    // "Étape 2 sur 6"
    static QString rowLabel(OnboardingStep current);
    // "Étape 2 sur 6, Ton geste"
    static QString barLabel(OnboardingStep step);

    static constexpr int barWidth = 28;
    static constexpr int barHeight = 4;
    static constexpr int hitHeight = 14;
    static constexpr int spacing = 6;

signals:
    // A bar was tapped: the flow with the tapped page current when it was reached, else unchanged.
    void flowEdited(const OnboardingFlow& flow);

private:
    void apply();

    OnboardingFlow m_flow;
    QList<QAbstractButton*> m_bars;
};

} // namespace quorvane
