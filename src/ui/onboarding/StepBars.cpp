/*
 * Shows the onboarding flow as a row of clickable bars and turns a click into an edited copy of
 * the flow. The stored flow is the single source of the bars' state: setFlow replaces it and apply
 * derives from it what is lit, enabled and checked. A click goes through setFlow before flowEdited
 * is emitted, so listeners find the row already up to date; a flow set from outside emits nothing.
 */
#include "ui/onboarding/StepBars.h"

#include "ui/foundation/FocusRing.h"
#include "ui/foundation/Tokens.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>

namespace quorvane {

namespace {

// One bar: a 28 × 4 capsule centred in its 28 × 14 hit area.
class StepBar final : public QAbstractButton
{
public:
    StepBar(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(StepBars::barWidth, StepBars::hitHeight);
        setFocusPolicy(Qt::TabFocus);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }

    bool isLit = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush((isLit ? Tokens::accent : Tokens::border).color());
        // Centres the capsule in the hit area: (14 - 4) / 2.0 puts its top at 5.
        const QRectF capsule(0, (height() - StepBars::barHeight) / 2.0, width(), StepBars::barHeight);
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        FocusRing::paint(painter, this, QRectF(rect()), 4);
    }

    // Checking follows the flow alone, never a click.
    void nextCheckState() override {}
};

} // namespace

StepBars::StepBars(const OnboardingFlow& flow, QWidget* parent)
    : QWidget(parent)
    , m_flow(flow)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (const OnboardingStep step : allOnboardingSteps()) {
        auto* bar = new StepBar(this);
        bar->setAccessibleName(barLabel(step));
        connect(bar, &QAbstractButton::clicked, this, [this, step] {
            // Edits a copy, because setFlow compares with m_flow: changing the member directly
            // would make the two equal and skip apply.
            OnboardingFlow flow = m_flow;
            flow.go(step);
            setFlow(flow);
            emit flowEdited(flow);
        });
        row->addWidget(bar);
        // The list is indexed by rawValue(step) in bar and apply, so allOnboardingSteps has to run
        // in raw value order from 0.
        m_bars.append(bar);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] {
        for (QAbstractButton* bar : std::as_const(m_bars))
            bar->update();
    });
    apply();
}

void StepBars::setFlow(const OnboardingFlow& flow)
{
    if (flow == m_flow)
        return;
    m_flow = flow;
    apply();
}

QAbstractButton* StepBars::bar(OnboardingStep step) const
{
    // QList::value gives a null pointer for an index outside the list, where at would assert.
    return m_bars.value(rawValue(step));
}

QString StepBars::rowLabel(OnboardingStep current)
{
    return QCoreApplication::translate("StepBars", "Étape %1 sur %2")
        .arg(number(current))
        .arg(allOnboardingSteps().size());
}

QString StepBars::barLabel(OnboardingStep step)
{
    return QCoreApplication::translate("StepBars", "Étape %1 sur %2, %3")
        .arg(number(step))
        .arg(allOnboardingSteps().size())
        .arg(title(step));
}

void StepBars::apply()
{
    setAccessibleName(rowLabel(m_flow.current));
    for (const OnboardingStep step : allOnboardingSteps()) {
        // The cast holds because the constructor puts nothing but StepBar objects in the list.
        auto* bar = static_cast<StepBar*>(m_bars.at(rawValue(step)));
        bar->isLit = step <= m_flow.current;
        bar->setEnabled(m_flow.canGo(step));
        // The current page's bar is the selected one.
        bar->setChecked(step == m_flow.current);
        bar->update();
    }
}

} // namespace quorvane
