/*
 * Builds two cards, a waiting line and a failure line once, then only shows, hides and relabels
 * them. refresh() turns the view's status into what is displayed; it runs at the end of the
 * constructor and again on each statusChanged. Button presses go the other way, to the view's
 * actions, and change nothing here themselves: the page moves on when a new status arrives.
 * automationControl decides from the access alone what the first card offers, and both refresh()
 * and the click handler consult it.
 */
#include "ui/onboarding/FinderPage.h"

#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/Spinner.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/PermissionCard.h"
#include "ui/onboarding/TokenLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Looks the text up in the "FinderPage" context; one without a translation comes back as written.
QString translated(const char* text)
{
    return QCoreApplication::translate("FinderPage", text);
}

} // namespace

FinderPage::FinderPage(OnboardingView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_automation = new PermissionCard(automationTitle(), translated("Trouvé"), this);
    // A single button serves for looking, retrying and opening the settings, so it starts without
    // a text and refresh() gives it one.
    m_look = new CapsuleButton(QString(), {CapsuleButtonStyle::Kind::primary, false});
    // The button does what the status it shows asks for: look again, or after a refusal, open the
    // settings. The view's actions are read when it is pressed: the view may be given new ones.
    connect(m_look, &QAbstractButton::clicked, this, [this] {
        // The kind is worked out afresh from the current status, so the button carries no state of
        // its own: `denied` leads to the settings, `notAsked` and `finderUnavailable` to a new
        // request.
        if (automationControl(m_view.status().automation).kind == Control::Kind::openSettings)
            m_view.actions().openAutomationSettings();
        else
            m_view.actions().requestAutomation();
    });
    m_automation->addControl(m_look);
    // The indicator itself is decorative: its box is what is announced.
    m_searching = new QWidget;
    auto* box = new QHBoxLayout(m_searching);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new Spinner(16, m_searching));
    presentAsOneElement(m_searching, QAccessible::ProgressBar);
    m_searching->setAccessibleName(translated("Recherche en cours"));
    m_automation->addControl(m_searching);
    column->addWidget(m_automation);

    m_extension = new PermissionCard(extensionTitle(), translated("Installé"), this);
    m_install = new CapsuleButton(translated("Installer"), {CapsuleButtonStyle::Kind::secondary, false});
    connect(m_install, &QAbstractButton::clicked, this, [this] { m_view.actions().openExtensionSettings(); });
    m_extension->addControl(m_install);
    column->addWidget(m_extension);

    m_waiting = new QWidget(this);
    auto* waiting = new QHBoxLayout(m_waiting);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->setSpacing(8);
    waiting->addWidget(new Spinner(10, m_waiting), 0, Qt::AlignVCenter);
    // One string is both drawn and announced, so the two cannot drift apart.
    const QString waitingText = translated("En attente de l'installation");
    waiting->addWidget(new TokenLabel(waitingText, Tokens::font(12), Tokens::textSecondary, m_waiting), 0,
                       Qt::AlignVCenter);
    waiting->addStretch(1);
    presentAsOneElement(m_waiting, QAccessible::StaticText);
    m_waiting->setAccessibleName(waitingText);
    column->addWidget(m_waiting);

    auto* failure = new TokenLabel(failureText(), Tokens::font(12), Tokens::textDanger, this);
    failure->setWordWrap(true);
    m_failure = failure;
    column->addWidget(m_failure);

    connect(&view, &OnboardingView::statusChanged, this, &FinderPage::refresh);
    // Comes last because refresh() uses the cards, buttons and lines created above.
    refresh();
}

// `denied` and `finderUnavailable` share the title « Réessayer » but not the kind: the first opens
// the settings, the second looks again. Callers must therefore go by the kind, not by the title.
FinderPage::Control FinderPage::automationControl(AutomationAccess access)
{
    switch (access) {
    case AutomationAccess::notAsked:
        return {Control::Kind::look, translated("Chercher")};
    case AutomationAccess::asking:
        return {Control::Kind::searching, {}};
    case AutomationAccess::granted:
        return {};
    case AutomationAccess::denied:
        return {Control::Kind::openSettings, translated("Réessayer")};
    case AutomationAccess::finderUnavailable:
        return {Control::Kind::look, translated("Réessayer")};
    }
    // The switch has no default label, so compilers can warn when an enumerator is added without a
    // case. A value outside the listed ones gets no control.
    return {};
}

QString FinderPage::automationTitle()
{
    return translated("Trouver ton gestionnaire de fichiers");
}

QString FinderPage::extensionTitle()
{
    return translated("« Ranger avec Quorvane » dans le clic droit");
}

QString FinderPage::failureText()
{
    return translated("L'installation n'a pas abouti : Quorvane n'a pas pu écrire dans les réglages de "
                      "ton gestionnaire de fichiers.");
}

QString FinderPage::extensionDetail()
{
    return translated("Un clic l'ajoute au menu de ton gestionnaire de fichiers.");
}

QString FinderPage::restartDetail(const QString& quitCommand)
{
    // The command replaces %1 after translation, so each translation has to keep that marker.
    return translated("Ton gestionnaire de fichiers ne le lit qu'à son lancement : quitte-le (%1), puis "
                      "rouvre-le.")
        .arg(quitCommand);
}

void FinderPage::refresh()
{
    const OnboardingStatus& status = m_view.status();
    const bool granted = status.automation == AutomationAccess::granted;
    const bool installed = status.isFinderExtensionEnabled;

    m_automation->setDetail(Wording::automationHint(status.automation));
    m_automation->setState(!granted, granted);
    const Control control = automationControl(status.automation);
    switch (control.kind) {
    case Control::Kind::none:
        m_automation->setControl(nullptr);
        break;
    case Control::Kind::searching:
        m_automation->setControl(m_searching);
        break;
    case Control::Kind::look:
    case Control::Kind::openSettings:
        // Set on each pass, since the same button may have read « Chercher » before and must now
        // read « Réessayer ».
        m_look->setText(control.title);
        m_automation->setControl(m_look);
        break;
    }

    // A file manager that reads the action only as it starts says so once it is installed.
    m_extension->setDetail(installed && status.quitToShowAction ? restartDetail(*status.quitToShowAction)
                                                                : extensionDetail());
    // Before the file manager is found and with nothing installed, both flags are false: this
    // card's turn has not come. Once access is granted they become true and false, and after the
    // installation false and true.
    m_extension->setState(granted && !installed, installed);
    // The primary style passes to this button only once access is granted; until then it is left
    // to the first card's button.
    m_install->setStyle(
        {granted ? CapsuleButtonStyle::Kind::primary : CapsuleButtonStyle::Kind::secondary, false});
    // A failure counts only while the action is missing, so a flag still set after a successful
    // retry shows nothing.
    const bool failed = !installed && status.couldNotInstallExtension;
    m_install->setText(failed ? translated("Réessayer") : translated("Installer"));
    m_extension->setControl(installed ? nullptr : m_install);

    // At most one of the two lines shows, since waiting requires that nothing failed. Without
    // access and without a failure neither does, whereas a failure shows even without access.
    m_waiting->setVisible(granted && !installed && !failed);
    m_failure->setVisible(failed);
}

} // namespace quorvane
