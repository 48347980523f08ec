#pragma once

#include "statistics/MeasuredOnboardingStep.h"
#include "statistics/StatisticsEvent.h"
#include "ui/foundation/AutomationAccess.h"
#include "ui/onboarding/FolderChoice.h"
#include "ui/onboarding/OnboardingFlow.h"

#include <QFuture>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QSettings;

namespace quorvane {

// Behind the first-run window: whether it opens at launch, the window itself, the page the user is
// on (`flow`) and whether the user's file manager is known (`automation`), the folder chosen for a
// first tidy and the rosette opened on it, the shared count of open windows, and the steps reported
// to the usage statistics. One per process, kept for its whole life. Main thread, except the file
// manager check, which runs on a worker thread; the model waits for a check under way before it
// goes, so that no service is called once it is gone.
//
// On this desktop the Mac's Finder automation permission becomes whether the user's file manager is
// known: `granted` when it is, `finderUnavailable` when none we know is found. There is nothing to
// allow, so `denied` never comes; "asking" is a new look, which may call xdg-mime.
class OnboardingModel final : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        // The user defaults, where "priseEnMainMontree" is kept; none: nothing is kept.
        QSettings* settings = nullptr;
        // Usage events; none: nothing is reported.
        std::function<void(const StatisticsEvent&)> report;
        // The window with its content, not shown yet; the model owns it until it closes.
        std::function<QWidget*()> makeWindow;
        // Whether the user's file manager is known (`asking`: a look the user asked for). Runs on
        // a worker thread, never after the model is gone.
        std::function<AutomationAccess(bool asking)> checkAutomation;
        // Asks for a folder in a dialog over `window`, then calls back once with it, or with none.
        std::function<void(QWidget* window, std::function<void(std::optional<QString>)>)> pickFolder;
        // Opens the rosette on the folder, centred on `at`; false when it cannot open now.
        std::function<bool(const QString& folder, const QPoint& at)> openRosace;
        // The count of open windows shared with the main window.
        std::function<void()> windowOpened;
        std::function<void()> windowClosed;
    };

    explicit OnboardingModel(Services services, QObject* parent = nullptr);
    ~OnboardingModel() override;

    // The user-defaults key that says the window was shown once.
    static QString shownKey() { return QStringLiteral("priseEnMainMontree"); }
    // What each page is reported as.
    static MeasuredOnboardingStep measuredStep(OnboardingStep step);

    const OnboardingFlow& flow() const { return m_flow; }
    // Stores the flow; a new current page is reported to the statistics, also when it is equal.
    void setFlow(const OnboardingFlow& flow);
    AutomationAccess automation() const { return m_automation; }

    bool hasReceivedLink() const { return m_hasReceivedLink; }
    // Files were handed over: the window does not open for this launch.
    void setHasReceivedLink(bool received) { m_hasReceivedLink = received; }

    // The launch's last step: unless the window was shown once or the launch was made to hand files
    // over, the window opens on a later turn of the event loop, unless files arrive before.
    void showIfNeeded(bool isDefaultLaunch);
    // Opens the window, or brings it to the front.
    void showWindow();
    // The window is closing: the completion is reported on the last page, the window goes and the
    // shared count of windows drops.
    void windowWillClose();
    QWidget* window() const { return m_window; }

    // A folder from the user, and the rosette opened on it over the middle of the window.
    QFuture<FolderChoice> chooseFolder();
    // A new look for the file manager, never while one the user asked for runs; the future ends
    // once the answer is stored.
    QFuture<void> refreshAutomation();
    // A look the user asked for: `asking` until it answers.
    void requestAutomation();

signals:
    void flowChanged();
    void automationChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The file manager check on a worker thread, kept until it ends.
    QFuture<AutomationAccess> check(bool asking);
    void setAutomation(AutomationAccess access);
    void report(const StatisticsEvent& event);

    Services m_services;
    OnboardingFlow m_flow;
    AutomationAccess m_automation = AutomationAccess::notAsked;
    bool m_hasReceivedLink = false;
    QPointer<QWidget> m_window;
    QList<QFuture<AutomationAccess>> m_checks;
};

} // namespace quorvane
