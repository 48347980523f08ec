#pragma once

#include "ui/foundation/AutomationAccess.h"

#include <QWidget>

namespace quorvane {

class CapsuleButton;
class OnboardingView;
class PermissionCard;

// The file manager page's content: a card for finding the user's file manager, a card for
// installing « Ranger avec Quorvane » in its context menu, and between the two, while the action is
// still missing, a line saying Quorvane waits for it, or that its installation failed, the card's
// button then reading « Réessayer ». It follows the view's status and acts through
// its actions.
class FinderPage final : public QWidget
{
    Q_OBJECT
public:
    explicit FinderPage(OnboardingView& view, QWidget* parent = nullptr);

    // The control of the file manager card: nothing once found, an activity indicator while
    // looking, else a button that looks (again) or, after a refusal, opens the settings.
    struct Control
    {
        enum class Kind
        {
            none,
            searching,
            look,
            openSettings
        };
        Kind kind = Kind::none;
        QString title;
        friend bool operator==(const Control&, const Control&) = default;
    };
    static Control automationControl(AutomationAccess access);
    static QString automationTitle();
    static QString extensionTitle();
    static QString extensionDetail();
    // Under the installed action, for a file manager that reads it only as it starts.
    static QString restartDetail(const QString& quitCommand);

    PermissionCard* automationCard() const { return m_automation; }
    PermissionCard* extensionCard() const { return m_extension; }
    QWidget* waitingLine() const { return m_waiting; }
    // Shown in place of the waiting line when the installation failed.
    QWidget* failureLine() const { return m_failure; }
    static QString failureText();

private:
    void refresh();

    OnboardingView& m_view;
    PermissionCard* m_automation;
    CapsuleButton* m_look;
    QWidget* m_searching;
    PermissionCard* m_extension;
    CapsuleButton* m_install;
    QWidget* m_waiting;
    QWidget* m_failure;
};

} // namespace quorvane
