/*
 * Builds the last page once and then follows the view's status. The constructor lays out the
 * widgets and ends with refresh, which runs again at each statusChanged and rewrites only what
 * depends on the status. Clicks go the other way, to the view's actions, and the page doesn't
 * record their outcome itself. The static cards function supplies both the first content of the
 * shortcut cards and their updates, so its order ties each entry to its widget.
 */
#include "ui/onboarding/ReadyPage.h"

#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/ToggleSwitch.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/onboarding/AppSymbol.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/PackBadge.h"
#include "ui/onboarding/ShortcutCard.h"
#include "ui/onboarding/StepBars.h"
#include "ui/onboarding/TokenLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Looks the text up under "ReadyPage"; without a translation Qt gives back the source text, which
// is the French one.
QString readyPageTranslated(const char* text)
{
    return QCoreApplication::translate("ReadyPage", text);
}

} // namespace

ReadyPage::ReadyPage(OnboardingView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    const OnboardingStatus& status = view.status();
    // Each item carries its own space below.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_stepBars = new StepBars(view.flow(), this);
    column->addWidget(m_stepBars, 0, Qt::AlignHCenter);
    column->addSpacing(32);

    auto* symbol = new AppSymbol(false, this);
    symbol->setFixedSize(48, 38);
    // The symbol is decoration: assistive technologies skip it and go on to the title.
    hideFromAccessibility(symbol);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    m_title = new TokenLabel(title(OnboardingStep::ready), Tokens::font(36, QFont::DemiBold),
                             Tokens::textPrimary, this);
    // A label takes no focus by default; this lets the keyboard land on the title.
    m_title->setFocusPolicy(Qt::TabFocus);
    m_title->setHeading(true);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    auto* subtitle = new TokenLabel(
        readyPageTranslated("Quorvane t'attend dans la zone de notification. Voici tes quatre raccourcis."),
        Tokens::font(15), Tokens::textSecondary, this);
    subtitle->wrapWithLineSpacing(4);
    subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(subtitle);
    column->addSpacing(32);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    // Appended in the order of cards, because refresh matches widgets and entries by index.
    for (const Card& card :
         ReadyPage::cards(status.shortcut.displayString(), status.searchShortcut.displayString(),
                          status.keyReadsFileManagerFolder)) {
        auto* widget = new ShortcutCard(card.keys, card.title, card.detail, this);
        m_cards.append(widget);
        cards->addWidget(widget, 1);
    }
    column->addLayout(cards);
    column->addSpacing(20);

    auto* launch = new QHBoxLayout;
    launch->setSpacing(12);
    launch->addStretch(1);
    // Used twice, as the visible label and as the switch's own name, so that both say the same.
    const QString launchLabel = readyPageTranslated("Lancer Quorvane au démarrage");
    launch->addWidget(new TokenLabel(launchLabel, Tokens::font(13), Tokens::textPrimary, this), 0,
                      Qt::AlignVCenter);
    m_approval = new CapsuleButton(readyPageTranslated("Ouvrir les Paramètres"),
                                   {CapsuleButtonStyle::Kind::secondary, false}, this);
    connect(m_approval, &QAbstractButton::clicked, this,
            [this] { m_view.actions().openLoginItemsSettings(); });
    launch->addWidget(m_approval, 0, Qt::AlignVCenter);
    m_switch = new ToggleSwitch(launchLabel, this);
    m_switch->setCheckable(true);
    // The switch shows the application's state: a click asks for the other one and the next
    // status says what became of it.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        // The click has already flipped the switch, so it is put back first. With launch at login
        // off, a click arrives with on = true: the switch returns to off, the action is asked for
        // true, and refresh turns the switch on once the status says so. setChecked doesn't emit
        // clicked, so this can't loop.
        m_switch->setChecked(isSwitchOn(m_view.status().launchAtLogin));
        m_view.actions().setLaunchAtLogin(on);
    });
    launch->addWidget(m_switch, 0, Qt::AlignVCenter);
    launch->addStretch(1);
    column->addLayout(launch);

    // The text is set once; refresh only shows or hides it.
    m_error = new TokenLabel(Wording::launchAtLoginNote(LaunchAtLogin::off, true), Tokens::font(11),
                             Tokens::textDanger, this);
    column->addWidget(m_error, 0, Qt::AlignHCenter);

    // Takes up the spare height, which keeps the badge and the button at the bottom of the page.
    column->addStretch(1);
    column->addSpacing(16);
    m_badge = new PackBadge(status.pack, true, true, this);
    column->addWidget(m_badge, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    m_start = new CapsuleButton(readyPageTranslated("Commencer à ranger"),
                                {CapsuleButtonStyle::Kind::primary, false}, this);
    connect(m_start, &QAbstractButton::clicked, this, [this] { m_view.actions().close(); });
    column->addWidget(m_start, 0, Qt::AlignHCenter);

    connect(&view, &OnboardingView::statusChanged, this, &ReadyPage::refresh);
    // Must stay last, since it uses the cards, switch, badge and labels made above. It also hides
    // the approval button and the error when the status doesn't call for them.
    refresh();
}

// Only the first and third cards take their keys from the arguments, and only the first card's
// detail depends on the flag. The list has four entries whatever the arguments, which refresh
// relies on.
QList<ReadyPage::Card> ReadyPage::cards(const QString& rosaceKeys, const QString& searchKeys,
                                        bool keyReadsFileManagerFolder)
{
    return {
        {rosaceKeys, readyPageTranslated("Ouvrir la rosace"),
         keyReadsFileManagerFolder
             ? readyPageTranslated("Sur le dossier ouvert dans le gestionnaire de fichiers.")
             : readyPageTranslated("Sur un dossier que tu choisis.")},
        {readyPageTranslated("Clic droit"), readyPageTranslated("Ranger avec Quorvane"),
         readyPageTranslated("Dans le menu du gestionnaire de fichiers.")},
        {searchKeys, readyPageTranslated("Chercher"),
         readyPageTranslated("Trouve des fichiers en une phrase, puis range-les.")},
        {QStringLiteral("Ctrl+Z"), readyPageTranslated("Revenir en arrière"),
         readyPageTranslated("Juste après un rangement ; plus tard, depuis l'icône ou l'historique.")},
    };
}

bool ReadyPage::isSwitchOn(LaunchAtLogin state)
{
    // Everything but off counts as on, so needsApproval shows a switch that is on, next to the
    // button that opens the settings.
    return state != LaunchAtLogin::off;
}

void ReadyPage::refresh()
{
    const OnboardingStatus& status = m_view.status();
    const QList<Card> shown = cards(status.shortcut.displayString(), status.searchShortcut.displayString(),
                                    status.keyReadsFileManagerFolder);
    // The index is valid in both lists because m_cards was filled from the same function. Titles
    // are left alone: they don't depend on the status.
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        m_cards.at(i)->setKeys(shown.at(i).keys);
        m_cards.at(i)->setDetail(shown.at(i).detail);
    }
    m_switch->setChecked(isSwitchOn(status.launchAtLogin));
    m_approval->setVisible(status.launchAtLogin == LaunchAtLogin::needsApproval);
    m_error->setVisible(status.couldNotChangeLaunchAtLogin);
    // The badge gets each new status too, so the download's progress goes on showing here.
    m_badge->setPack(status.pack);
}

} // namespace quorvane
