#pragma once

#include "app/onboarding/DestinationsController.h"
#include "ui/onboarding/OnboardingActions.h"
#include "ui/onboarding/OnboardingStatus.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace quorvane {

class Coordinator;
class DestinationStore;
class GeneralController;
class Intelligence;
class OnboardingModel;
class OnboardingView;

// The first-run window: the onboarding view, given the model's flow, a status rebuilt from the
// application's sources whenever one of them changes, and actions wired to the application. While
// it is open it keeps the states fresh: when it appears, every second while the file manager page
// waits for the context action, and whenever the application becomes active again.
class OnboardingWindow final : public QWidget
{
    Q_OBJECT
public:
    struct Sources
    {
        // The context action's state and the two global keys.
        Coordinator* coordinator = nullptr;
        // Installs « Ranger avec Quorvane » for the user's file manager; none: nothing to install.
        std::function<void()> installContextAction;
        // The on-device models and the destination store beside them; none: both models read
        // missing, nothing downloads and there is no store.
        Intelligence* intelligence = nullptr;
        // Launch at login, one controller per window; none: off and unchangeable.
        std::function<std::unique_ptr<GeneralController>()> makeGeneral;
        // The folder picker of the usual folders; none: the folder dialog.
        DestinationsController::FolderPicker pickFolders;
    };

    OnboardingWindow(OnboardingModel& model, Sources sources, QWidget* parent = nullptr);
    ~OnboardingWindow() override;

    OnboardingStatus status() const;
    OnboardingActions actions();
    OnboardingView* view() const { return m_view; }
    DestinationsController* destinations() const { return m_destinations; }
    GeneralController* general() const { return m_general.get(); }
    // Whether the file manager page is polling for the context action.
    bool isPollingContextAction() const { return m_poll.isActive(); }

    static constexpr int pollMilliseconds = 1000;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshStatus();
    void followFlow();
    void setShortcutRecording(bool recording);
    void activated();

    OnboardingModel& m_model;
    Sources m_sources;
    DestinationsController* m_destinations;
    std::unique_ptr<GeneralController> m_general;
    OnboardingView* m_view;
    QTimer m_poll;
    bool m_hasAppeared = false;
};

} // namespace quorvane
