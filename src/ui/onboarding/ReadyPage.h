#pragma once

#include "ui/foundation/LaunchAtLogin.h"

#include <QList>
#include <QWidget>

class QAbstractButton;

namespace quorvane {

class OnboardingView;
class PackBadge;
class ShortcutCard;
class StepBars;
class TokenLabel;
class ToggleSwitch;

// The last page, alone in one centred column: the step bars, the symbol, "C'est prêt.", the four
// ways to use Quorvane as shortcut cards, launch at login, the pack's background download and
// "Commencer à ranger", which closes the window. The view wires the step bars, the badge and the
// button's Return like those of the other pages.
class ReadyPage final : public QWidget
{
    Q_OBJECT
public:
    explicit ReadyPage(OnboardingView& view, QWidget* parent = nullptr);

    // The four cards' keys, titles and details, in order, for the rosette key and the search key
    // as shown, and for whether that key reads the folder open in the file manager.
    struct Card
    {
        QString keys;
        QString title;
        QString detail;
        friend bool operator==(const Card&, const Card&) = default;
    };
    static QList<Card> cards(const QString& rosaceKeys, const QString& searchKeys,
                             bool keyReadsFileManagerFolder);
    // The switch is on while launch at login is on or waits for approval.
    static bool isSwitchOn(LaunchAtLogin state);

    StepBars* stepBars() const { return m_stepBars; }
    TokenLabel* titleLabel() const { return m_title; }
    QList<ShortcutCard*> shortcutCards() const { return m_cards; }
    ToggleSwitch* launchAtLoginSwitch() const { return m_switch; }
    QAbstractButton* approvalButton() const { return m_approval; }
    TokenLabel* errorLabel() const { return m_error; }
    PackBadge* packBadge() const { return m_badge; }
    QAbstractButton* startButton() const { return m_start; }

private:
    void refresh();

    OnboardingView& m_view;
    StepBars* m_stepBars;
    TokenLabel* m_title;
    QList<ShortcutCard*> m_cards;
    ToggleSwitch* m_switch;
    QAbstractButton* m_approval;
    TokenLabel* m_error;
    PackBadge* m_badge;
    QAbstractButton* m_start;
};

} // namespace quorvane
