#include "statistics/StatisticsEvent.h"

#include "statistics/CountBucket.h"

namespace quorvane {

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

template <typename... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

StatisticsEvent::Signal StatisticsEvent::signal() const
{
    using Map = QMap<QString, QString>;
    return std::visit(Overloaded{
                          [](const PlanValidated& e) {
                              return Signal{QStringLiteral("Quorvane.Plan.validated"),
                                            Map{{QStringLiteral("action"), rawValue(e.action)},
                                                {QStringLiteral("items"), CountBucket::text(e.items)},
                                                {QStringLiteral("failures"), CountBucket::text(e.failures)},
                                                {QStringLiteral("stopped"), yesNo(e.stopped)}}};
                          },
                          [](const PreviewClosed& e) {
                              return Signal{QStringLiteral("Quorvane.Preview.closed"),
                                            Map{{QStringLiteral("action"), rawValue(e.action)}}};
                          },
                          [](const RosaceOpened& e) {
                              return Signal{QStringLiteral("Quorvane.Rosace.opened"),
                                            Map{{QStringLiteral("source"), rawValue(e.source)}}};
                          },
                          [](const PetalChosen& e) {
                              return Signal{QStringLiteral("Quorvane.Rosace.petalChosen"),
                                            Map{{QStringLiteral("petal"), rawValue(e.petal)}}};
                          },
                          [](const OnboardingStepViewed& e) {
                              return Signal{QStringLiteral("Quorvane.Onboarding.stepViewed"),
                                            Map{{QStringLiteral("step"), rawValue(e.step)}}};
                          },
                          [](const ModelDownloaded& e) {
                              return Signal{QStringLiteral("Quorvane.Model.downloaded"),
                                            Map{{QStringLiteral("model"), rawValue(e.model)},
                                                {QStringLiteral("succeeded"), yesNo(e.succeeded)}}};
                          },
                          [](const Error& e) {
                              return Signal{QStringLiteral("Quorvane.Error"),
                                            Map{{QStringLiteral("code"), rawValue(e.code)}}};
                          },
                          [](Plain e) {
                              switch (e) {
                              case Plain::planUndone:
                                  return Signal{QStringLiteral("Quorvane.Plan.undone"), {}};
                              case Plain::writeBarOpened:
                                  return Signal{QStringLiteral("Quorvane.WriteBar.opened"), {}};
                              case Plain::searchOpened:
                                  return Signal{QStringLiteral("Quorvane.Search.opened"), {}};
                              case Plain::onboardingCompleted:
                                  break;
                              }
                              return Signal{QStringLiteral("Quorvane.Onboarding.completed"), {}};
                          },
                      },
                      value);
}

} // namespace quorvane
