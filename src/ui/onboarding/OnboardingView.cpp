/*
 * Builds the page for the current step and swaps it in for the previous one, with one set of
 * member pointers that follows the newest page. Buttons, step bars and the back shortcut change
 * the flow through updateFlow and setFlow, where a new step leads to showPage and buildPage. A new
 * status rebuilds no page: it refreshes the badge, the subtitle and the button row in place.
 * Button lists and subtitles are computed by static functions from their arguments alone, which
 * lets the row be compared with what it already shows.
 */
#include "ui/onboarding/OnboardingView.h"

#include "platform/FileManagerIntegration.h"
#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/Motion.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/WhenFinished.h"
#include "ui/onboarding/AppSymbol.h"
#include "ui/onboarding/FinderPage.h"
#include "ui/onboarding/FirstTidyPage.h"
#include "ui/onboarding/IntelligencePage.h"
#include "ui/onboarding/PackBadge.h"
#include "ui/onboarding/Promise.h"
#include "ui/onboarding/ReadyPage.h"
#include "ui/onboarding/RosacePage.h"
#include "ui/onboarding/StepBars.h"
#include "ui/onboarding/TextButton.h"
#include "ui/onboarding/TokenLabel.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

QString onboardingViewTranslated(const char* text)
{
    return QCoreApplication::translate("OnboardingView", text);
}

// How far the back button's capsule reaches left of the column.
constexpr int backButtonOverhang = 16;

// Fades a page in or out over the motion set's base duration; `done` runs at the end.
void fade(QWidget* page, double from, double to, std::function<void()> done = {})
{
    // The page owns the effect once it is set, and a second fade on the same page replaces the
    // first one's effect. The animation is a child of the page too, so deleting the page in
    // mid-fade also ends the animation, and `done` does not run.
    auto* effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(from);
    page->setGraphicsEffect(effect);
    const Tokens::Motion& motion = Tokens::Motion::current();
    auto* animation = new QPropertyAnimation(effect, "opacity", page);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(motion.easingOut);
    animation->setDuration(Tokens::Motion::milliseconds(motion.durationBase));
    QObject::connect(animation, &QPropertyAnimation::finished, page, [page, done = std::move(done)] {
        // A page at rest draws without an effect.
        page->setGraphicsEffect(nullptr);
        if (done)
            done();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// A page leaving the screen stops listening for a new key at once, not at the end of its fade: the
// global keys come back and the recording state is cleared while the view and its actions exist.
void endRecording(QWidget* page)
{
    // The search covers the whole subtree, so a recorder nested deep inside a page's content is
    // found as well. On a page without one the loop does nothing.
    for (ShortcutRecorder* recorder : page->findChildren<ShortcutRecorder*>())
        recorder->stop();
}

} // namespace

OnboardingView::OnboardingView(const OnboardingFlow& flow, const OnboardingStatus& status,
                               const OnboardingActions& actions, QWidget* parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_status(status)
    , m_actions(actions)
{
    setFixedSize(viewWidth, viewHeight);
    // The background comes from paintEvent, which fills it with the surface colour.
    setAutoFillBackground(false);
    // The two keys of every page; they have no button of their own.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The lambda reads m_actions when the key is pressed, so actions replaced later through
    // setActions are the ones that run.
    connect(close, &QShortcut::activated, this, [this] { m_actions.close(); });
    m_previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), this);
    connect(m_previous, &QShortcut::activated, this, [this] {
        if (!m_flow.isFirst())
            updateFlow([](OnboardingFlow& flow) { flow.back(); });
    });
    // Qt gives the main key and the keypad key separate codes, so each needs its own shortcut.
    // Both go through click(), which follows the same path as a mouse press, and they do nothing
    // while the page has no default button or a disabled one.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_default && m_default->isEnabled())
                m_default->click();
        });
    }
    // Colours are looked up at paint time, so a repaint is enough to follow a change of
    // appearance.
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
    // This comes last because showPage enables or disables m_previous, which must exist by then.
    // There is no earlier page to fade from.
    showPage(false);
}

// The body of a destructor runs before the members and the child widgets are destroyed, so
// recorders are stopped here while m_actions is still alive. A page left earlier was already
// stopped by showPage.
OnboardingView::~OnboardingView()
{
    if (m_page)
        endRecording(m_page);
}

void OnboardingView::setFlow(const OnboardingFlow& flow)
{
    // An equal flow stops here, so an application that answers flowEdited by handing the same flow
    // back causes no second page change.
    if (flow == m_flow)
        return;
    // The comparison must be made before m_flow is overwritten. When the step is the same but the
    // rest of the flow differs, the page stays and only the step bars are told.
    const bool pageChanged = flow.current != m_flow.current;
    m_flow = flow;
    if (pageChanged)
        showPage(true);
    else if (m_stepBars)
        m_stepBars->setFlow(m_flow);
}

// Updates the page in place, so focus and whatever the page holds survive a frequent change such
// as download progress. The pointers tested here are null on pages that lack the widget: the first
// page has no badge and the last has no subtitle. The new status is stored before the signal, so a
// listener that calls status() reads the new one.
void OnboardingView::setStatus(const OnboardingStatus& status)
{
    if (status == m_status)
        return;
    m_status = status;
    if (m_packBadge)
        m_packBadge->setPack(m_status.pack);
    // The first page is left out because its label holds welcomeSummary(), while subtitle()
    // returns none for that step and would blank it.
    if (m_subtitle && m_flow.current != OnboardingStep::welcome)
        m_subtitle->setPlainText(subtitle(m_flow.current, m_status).value_or(QString()));
    fillButtonRow();
    emit statusChanged();
}

// Nothing is rebuilt or signalled: press, chooseFolderTask and the Escape shortcut read m_actions
// at the moment they need it.
void OnboardingView::setActions(const OnboardingActions& actions)
{
    m_actions = actions;
}

void OnboardingView::setPageFactories(PageFactory content, PageFactory illustration)
{
    m_contentFactory = std::move(content);
    m_illustrationFactory = std::move(illustration);
    // The page on screen was built with the earlier factories, so it is rebuilt at once and
    // without a fade.
    showPage(false);
}

// The change works on a copy, so setFlow can still compare it with the old flow. The signal comes
// after setFlow, when the view already shows the result, and it is emitted even if `change`
// altered nothing.
void OnboardingView::updateFlow(const std::function<void(OnboardingFlow&)>& change)
{
    OnboardingFlow flow = m_flow;
    change(flow);
    setFlow(flow);
    emit flowEdited(flow);
}

// Kind decides how a button looks and whether Return presses it; action decides what press() does.
// "Plus tard" and "Continuer" therefore both advance, but only the second can be the default. Each
// list holds at most one advance or primary button, and it comes last.
QList<PageButton> OnboardingView::pageButtons(OnboardingStep step, const OnboardingStatus& status,
                                              std::optional<FolderChoice> folderChoice)
{
    using Kind = PageButton::Kind;
    using Action = PageButton::Action;
    const PageButton later{Kind::later, onboardingViewTranslated("Plus tard"), Action::advance};
    const PageButton next{Kind::advance, onboardingViewTranslated("Continuer"), Action::advance};
    switch (step) {
    case OnboardingStep::welcome:
        return {{Kind::advance, onboardingViewTranslated("Commencer"), Action::advance}};
    case OnboardingStep::finder:
        // Both settings must be done for the page to drop "Plus tard". With access granted but the
        // extension not installed, the page still offers both buttons.
        if (status.automation == AutomationAccess::granted && status.isFinderExtensionEnabled)
            return {next};
        return {later, next};
    case OnboardingStep::rosace:
        return {{Kind::secondary, onboardingViewTranslated("Rejouer"), Action::replayDemo}, next};
    case OnboardingStep::intelligence:
        // Nothing to fetch that this processor could run.
        if (!status.missingInstructions.isEmpty())
            return {next};
        // Only a missing or failed pack offers a download. While it is being fetched or verified
        // the user can simply continue, as when it is installed.
        switch (status.pack.kind) {
        case ModelProgress::Kind::missing:
            return {
                later,
                {Kind::primary, onboardingViewTranslated("Télécharger Quorvane AI"), Action::downloadPack}};
        case ModelProgress::Kind::failed:
            if (status.pack.problem.resumes())
                return {later, {Kind::primary, onboardingViewTranslated("Reprendre"), Action::downloadPack}};
            return {later, {Kind::primary, onboardingViewTranslated("Réessayer"), Action::downloadPack}};
        case ModelProgress::Kind::downloading:
        case ModelProgress::Kind::verifying:
        case ModelProgress::Kind::installed:
            return {next};
        }
        return {next};
    case OnboardingStep::firstTidy:
        // An empty choice is not equal to opened, so a user who has not chosen yet gets the same
        // buttons as one whose choice ended as busy.
        if (folderChoice == FolderChoice::opened)
            return {
                {Kind::secondary, onboardingViewTranslated("Choisir un autre dossier"), Action::chooseFolder},
                next};
        return {later, {Kind::primary, onboardingViewTranslated("Choisir un dossier"), Action::chooseFolder}};
    case OnboardingStep::ready:
        return {};
    }
    return {};
}

// None means that the page has no subtitle of this kind; setStatus turns it into an empty text.
// The wording for the rosace step depends on the status, which is why setStatus computes it again.
std::optional<QString> OnboardingView::subtitle(OnboardingStep step, const OnboardingStatus& status)
{
    switch (step) {
    case OnboardingStep::finder:
        return onboardingViewTranslated(
            "Deux réglages, une seule fois. Quorvane ne lit que les fichiers que tu lui confies.");
    case OnboardingStep::rosace:
        // Where the key cannot read the file manager's folder, the files go through its menu.
        if (!status.keyReadsFileManagerFolder)
            return onboardingViewTranslated(
                       "Sélectionne des fichiers dans le gestionnaire de fichiers, puis choisis « %1 » au "
                       "clic droit, et un pétale. Le plan s'affiche : tu valides, ou tu fermes.")
                .arg(platform::FileManagerIntegration::actionName());
        return onboardingViewTranslated(
            "Sélectionne des fichiers dans le gestionnaire de fichiers, puis ouvre la rosace et "
            "choisis un pétale. Le plan s'affiche : tu valides, ou tu fermes.");
    case OnboardingStep::intelligence:
        return onboardingViewTranslated(
            "Ranger marche déjà, sans rien télécharger. Quorvane AI, notre moteur d'IA, va plus "
            "loin : il lit tes fichiers pour les nommer. Tout reste sur ton ordinateur.");
    case OnboardingStep::firstTidy:
        return onboardingViewTranslated(
            "Choisis un dossier en bazar, comme tes Téléchargements. Tu vois d'abord le plan : "
            "rien ne bouge tant que tu n'as pas validé.");
    case OnboardingStep::welcome:
    case OnboardingStep::ready:
        break;
    }
    return std::nullopt;
}

// A growing number makes each replay a distinct value, even when one is asked for while the
// previous run is still going, which a flag could not show.
void OnboardingView::replayDemo()
{
    ++m_demoRun;
    emit demoRunChanged();
}

void OnboardingView::chooseFolderTask()
{
    // An empty std::function would throw when called, so without this action the button does
    // nothing.
    if (!m_actions.chooseFolder)
        return;
    // The answer arrives later, through the callback. A cancelled choice leaves the earlier one in
    // place: after opened then cancelled, the page still offers "Choisir un autre dossier" and
    // "Continuer". The choice is stored before the row is refilled, because pageButtons reads it.
    whenFinished(this, m_actions.chooseFolder(), [this](FolderChoice choice) {
        if (choice == FolderChoice::cancelled || m_folderChoice == choice)
            return;
        m_folderChoice = choice;
        fillButtonRow();
        emit folderChoiceChanged();
    });
}

// Like the next setter, it signals only a real change, so a listener that writes the same value
// back does not start a loop.
void OnboardingView::setRecordingShortcut(bool recording)
{
    if (recording == m_isRecordingShortcut)
        return;
    m_isRecordingShortcut = recording;
    emit isRecordingShortcutChanged();
}

void OnboardingView::setShortcutRejection(const std::optional<platform::Shortcut::Rejection>& rejection)
{
    if (rejection == m_shortcutRejection)
        return;
    m_shortcutRejection = rejection;
    emit shortcutRejectionChanged();
}

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Tokens::surface.color());
}

// ---- Pages --------------------------------------------------------------------------------------

void OnboardingView::showPage(bool animated)
{
    // The old page is remembered before buildPage redirects the member pointers. It is removed
    // only afterwards, so for a moment both pages exist.
    QWidget* previous = m_page;
    m_page = buildPage();
    m_page->setGeometry(rect());
    m_page->show();
    m_previous->setEnabled(!m_flow.isFirst());
    if (previous) {
        endRecording(previous);
        if (animated) {
            // The old page fades out above the new one, which fades in.
            previous->raise();
            // During the fade the old page lies on top, so without this its buttons would take the
            // clicks meant for the new page.
            previous->setAttribute(Qt::WA_TransparentForMouseEvents);
            fade(previous, 1, 0, [previous] { previous->deleteLater(); });
            fade(m_page, 0, 1);
        } else {
            delete previous;
        }
    }
    focusTitle();
}

QWidget* OnboardingView::buildPage()
{
    // These pointers are reset first because setFlow and setStatus use null to tell that the page
    // lacks the widget. Left as they were, they would go on pointing into the old page after its
    // deletion.
    auto* page = new QWidget(this);
    m_stepBars = nullptr;
    m_packBadge = nullptr;
    m_subtitle = nullptr;
    m_illustration = nullptr;
    if (m_flow.current == OnboardingStep::ready) {
        // The last page brings its own column and buttons.
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(48, 40, 48, 40);
        column->setSpacing(0);
        auto* ready = new ReadyPage(*this, page);
        column->addWidget(ready);
        m_title = ready->titleLabel();
        m_stepBars = ready->stepBars();
        followStepBars();
        m_packBadge = ready->packBadge();
        m_content = ready;
        // With no row, fillButtonRow returns at once, so a later status cannot add buttons here.
        // The button lists are cleared without deleting anything, since those widgets belong to
        // the page that is leaving.
        m_buttonRow = nullptr;
        m_back = nullptr;
        m_buttons.clear();
        m_shownButtons.clear();
        // Return then presses the page's own start button through the same shortcut as on the
        // other pages.
        m_default = ready->startButton();
        return page;
    }
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QWidget* column = buildPageColumn(page);
    column->setFixedWidth(columnWidth);
    row->addWidget(column);
    m_illustration = new QWidget(page);
    m_illustration->setFixedWidth(columnWidth);
    // The illustration side is kept away from assistive technologies, and it keeps its width even
    // when no factory fills it.
    hideFromAccessibility(m_illustration);
    row->addWidget(m_illustration);
    if (m_illustrationFactory)
        m_illustrationFactory(*this, m_flow.current, m_illustration);
    return page;
}

QWidget* OnboardingView::buildPageColumn(QWidget* parent)
{
    // The column stands 48 from its edges; its button row starts 16 further left, where the back
    // button's capsule begins, so that the button's label lines up with the column.
    auto* column = new QWidget(parent);
    auto* outer = new QVBoxLayout(column);
    outer->setContentsMargins(48 - backButtonOverhang, 44, 48, 40);
    outer->setSpacing(0);
    auto* layout = new QVBoxLayout;
    // With 48 on either side, 384 of the 480 are left for the text and the content.
    layout->setContentsMargins(backButtonOverhang, 0, 0, 0);
    layout->setSpacing(0);
    outer->addLayout(layout);

    // Top: the symbol on the first page, the step bars and the pack badge on the others.
    if (m_flow.isFirst()) {
        auto* symbol = new AppSymbol(false, column);
        symbol->setFixedSize(48, 38);
        hideFromAccessibility(symbol);
        layout->addWidget(symbol, 0, Qt::AlignLeft);
        layout->addSpacing(24);
    } else {
        auto* top = new QHBoxLayout;
        top->setContentsMargins(0, 0, 0, 0);
        m_stepBars = new StepBars(m_flow, column);
        followStepBars();
        top->addWidget(m_stepBars);
        top->addSpacing(8);
        top->addStretch(1);
        // The badge is created on each page after the first but may show only past the
        // intelligence step, which among the pages built here means firstTidy. On the others it
        // stays hidden even during a download.
        m_packBadge =
            new PackBadge(m_status.pack, m_flow.current > OnboardingStep::intelligence, false, column);
        top->addWidget(m_packBadge);
        layout->addLayout(top);
        layout->addSpacing(28);
    }

    // The heading: the title and, below it, the page's subtitle (the first page: its two-line
    // title and its summary).
    auto* heading = new QVBoxLayout;
    heading->setSpacing(12);
    const bool welcome = m_flow.current == OnboardingStep::welcome;
    auto* titleLabel =
        new TokenLabel(welcome ? onboardingViewTranslated("Chaque fichier,") : title(m_flow.current),
                       Tokens::font(welcome ? 36 : 28, QFont::DemiBold), Tokens::textPrimary, column);
    if (welcome)
        titleLabel->setSecondLine(onboardingViewTranslated("à sa place."), Tokens::textAccent);
    titleLabel->setWordWrap(true);
    // A label takes no focus by default. This policy puts the title in the Tab order without
    // letting a mouse click move the focus to it.
    titleLabel->setFocusPolicy(Qt::TabFocus);
    titleLabel->setHeading(true);
    m_title = titleLabel;
    heading->addWidget(titleLabel);
    const std::optional<QString> below =
        welcome ? std::optional(welcomeSummary()) : subtitle(m_flow.current, m_status);
    if (const std::optional<QString> text = below) {
        m_subtitle = new TokenLabel(*text, Tokens::font(15), Tokens::textSecondary, column);
        m_subtitle->wrapWithLineSpacing(4);
        heading->addWidget(m_subtitle);
    }
    layout->addLayout(heading);

    // The page's own content, 28 below the heading.
    m_content = new QWidget(column);
    // m_content is set before its content is built because buildPageContent uses it as the parent
    // of the widgets it creates.
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 28, 0, 0);
    content->setSpacing(
        m_flow.current == OnboardingStep::welcome || m_flow.current == OnboardingStep::firstTidy ? 16 : 12);
    layout->addWidget(m_content);
    if (m_contentFactory)
        m_contentFactory(*this, m_flow.current, m_content);
    else
        buildPageContent(content);

    // The stretch takes the spare height and pushes the button row to the bottom; the fixed 16
    // remains as a gap when the content leaves no spare height.
    layout->addStretch(1);
    layout->addSpacing(16);

    m_buttonRow = new QWidget(column);
    auto* buttons = new QHBoxLayout(m_buttonRow);
    // The outer margin is 32, so the first page, which has no back button, adds 16 to line its
    // buttons up with the text at 48. On the other pages the back button's capsule starts at 32.
    buttons->setContentsMargins(m_flow.isFirst() ? backButtonOverhang : 0, 0, 0, 0);
    buttons->setSpacing(12);
    m_back = nullptr;
    if (!m_flow.isFirst()) {
        auto* back = new CapsuleButton(onboardingViewTranslated("Retour"),
                                       {CapsuleButtonStyle::Kind::discreet, false}, m_buttonRow);
        back->setSymbol(QStringLiteral("arrow.left"));
        connect(back, &QAbstractButton::clicked, this,
                [this] { updateFlow([](OnboardingFlow& flow) { flow.back(); }); });
        buttons->addWidget(back);
        m_back = back;
    }
    buttons->addStretch(1);
    outer->addWidget(m_buttonRow);
    // Both lists still describe the old page. Clearing them keeps fillButtonRow from deleting
    // buttons that are still fading out, and makes it build a row even when the new page wants the
    // same buttons.
    m_shownButtons.clear();
    m_buttons.clear();
    fillButtonRow();
    return column;
}

void OnboardingView::buildPageContent(QVBoxLayout* content)
{
    switch (m_flow.current) {
    case OnboardingStep::welcome:
        for (const auto& [title, detail] : welcomePromises())
            content->addWidget(new Promise(title, detail, m_content));
        return;
    case OnboardingStep::finder:
        content->addWidget(new FinderPage(*this, m_content));
        return;
    case OnboardingStep::rosace:
        content->addWidget(new RosacePage(*this, m_content));
        return;
    case OnboardingStep::intelligence:
        content->addWidget(new IntelligencePage(*this, m_content));
        return;
    case OnboardingStep::firstTidy:
        content->addWidget(new FirstTidyPage(*this, m_content));
        return;
    // The last page never comes this way, since buildPage gives it a column of its own; the case
    // keeps the switch complete.
    case OnboardingStep::ready:
        return;
    }
}

// Only the step is taken from the flow the bars report; it is applied to the view's own copy, so
// the rest of that flow is not copied over. It must be called again for each new page, because
// each has new bars.
void OnboardingView::followStepBars()
{
    connect(m_stepBars, &StepBars::flowEdited, this, [this](const OnboardingFlow& flow) {
        updateFlow([flow](OnboardingFlow& value) { value.go(flow.current); });
    });
}

QList<std::pair<QString, QString>> OnboardingView::welcomePromises()
{
    return {{onboardingViewTranslated("Rien ne bouge sans toi"),
             onboardingViewTranslated("Chaque déplacement s'affiche avant.")},
            {onboardingViewTranslated("Chaque rangement se défait"),
             onboardingViewTranslated("Ctrl+Z juste après, ou des jours plus tard depuis l'historique.")},
            {onboardingViewTranslated("Tout reste sur ton ordinateur"),
             onboardingViewTranslated("Aucun fichier n'est envoyé.")}};
}

QString OnboardingView::welcomeSummary()
{
    return onboardingViewTranslated(
        "Quorvane range une sélection de fichiers en un geste\u00a0: par type, par date, par le sens.");
}

// Rebuilds the row only when the wanted buttons differ from those shown, so progress from 41 to 42
// percent leaves widgets and focus alone. The back button is not in m_buttons and stays through
// each refill.
void OnboardingView::fillButtonRow()
{
    if (!m_buttonRow)
        return;
    const QList<PageButton> wanted = pageButtons(m_flow.current, m_status, m_folderChoice);
    if (wanted == m_shownButtons && !m_buttons.isEmpty())
        return;
    // This has to be read before the deletion, which takes the focus away from a deleted button.
    const bool hadFocus = m_buttonRow->isAncestorOf(QApplication::focusWidget());
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_default = nullptr;
    m_shownButtons = wanted;
    auto* row = static_cast<QHBoxLayout*>(m_buttonRow->layout());
    for (const PageButton& button : wanted) {
        QAbstractButton* widget = nullptr;
        switch (button.kind) {
        case PageButton::Kind::later:
            widget = new TextButton(button.title, Tokens::font(13, QFont::Medium), Tokens::textAccent, 4,
                                    m_buttonRow);
            break;
        case PageButton::Kind::advance:
        case PageButton::Kind::primary:
            widget = new CapsuleButton(button.title, {CapsuleButtonStyle::Kind::primary, false}, m_buttonRow);
            m_default = widget;
            break;
        case PageButton::Kind::secondary:
            widget =
                new CapsuleButton(button.title, {CapsuleButtonStyle::Kind::secondary, false}, m_buttonRow);
            break;
        }
        // The lambda keeps its own copy of the button's description, because the list being looped
        // over ends with this call.
        connect(widget, &QAbstractButton::clicked, this, [this, button] { press(button); });
        row->addWidget(widget);
        m_buttons.append(widget);
    }
    // The last button is the advance or primary one, so a keyboard user stays in the row, on its
    // main action.
    if (hadFocus && !m_buttons.isEmpty())
        m_buttons.constLast()->setFocus(Qt::OtherFocusReason);
}

void OnboardingView::press(const PageButton& button)
{
    switch (button.action) {
    case PageButton::Action::advance:
        updateFlow([](OnboardingFlow& flow) { flow.advance(); });
        return;
    case PageButton::Action::downloadPack:
        m_actions.downloadPack();
        return;
    case PageButton::Action::replayDemo:
        replayDemo();
        return;
    case PageButton::Action::chooseFolder:
        chooseFolderTask();
        return;
    }
}

// The label is the timer's context object, so the call is dropped if its page is deleted before
// the event loop gets to it.
void OnboardingView::focusTitle()
{
    // Once the page is on screen; a newer page takes the focus for its own title.
    QTimer::singleShot(0, m_title, [title = m_title] { title->setFocus(Qt::OtherFocusReason); });
}

} // namespace quorvane
