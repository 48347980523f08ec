#pragma once

#include "platform/Shortcut.h"
#include "ui/onboarding/FolderChoice.h"
#include "ui/onboarding/OnboardingActions.h"
#include "ui/onboarding/OnboardingFlow.h"
#include "ui/onboarding/OnboardingStatus.h"
#include "ui/onboarding/PageButton.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

class QAbstractButton;
class QLabel;
class QShortcut;
class QVBoxLayout;

namespace quorvane {

class PackBadge;
class StepBars;
class TokenLabel;

// The whole content of the first-run window, 960 × 572: one page at a time, the page column on the
// left and its illustration on the right (the last page alone in a centred column). It owns what
// every page shares: the top bar with the step bars and the pack badge, the page's title and
// subtitle, the row of buttons with its rules per page, Escape (close) and Ctrl+[ (previous page),
// the fade from page to page and the keyboard focus given to each new title.
//
// The flow belongs to the application: the view shows the flow it was last given and reports each
// change it makes through flowEdited (already applied to its own copy). The status is a snapshot
// the application replaces; the actions are how the view asks it to act. Main thread.
class OnboardingView final : public QWidget
{
    Q_OBJECT
public:
    // Builds a page's content (below its heading) or its illustration; given the view and the
    // page's container. Without factories each page shows its own content and the illustration
    // side stays empty.
    using PageFactory = std::function<void(OnboardingView& view, OnboardingStep step, QWidget* container)>;

    OnboardingView(const OnboardingFlow& flow, const OnboardingStatus& status,
                   const OnboardingActions& actions, QWidget* parent = nullptr);
    ~OnboardingView() override;

    static constexpr int viewWidth = 960;
    static constexpr int viewHeight = 572;
    static constexpr int columnWidth = 480;

    const OnboardingFlow& flow() const { return m_flow; }
    void setFlow(const OnboardingFlow& flow);
    const OnboardingStatus& status() const { return m_status; }
    void setStatus(const OnboardingStatus& status);
    const OnboardingActions& actions() const { return m_actions; }
    void setActions(const OnboardingActions& actions);
    // Without a content factory, each page shows its own content (promises, cards, steps).
    void setPageFactories(PageFactory content, PageFactory illustration);

    // Reads the flow, applies `change` to the copy and writes it back (reported by flowEdited).
    void updateFlow(const std::function<void(OnboardingFlow&)>& change);

    // The buttons at the bottom of a page, leading to trailing; none on the last page.
    static QList<PageButton> pageButtons(OnboardingStep step, const OnboardingStatus& status,
                                         std::optional<FolderChoice> folderChoice);
    // The subtitle under a page's title; none on the first and the last page.
    static std::optional<QString> subtitle(OnboardingStep step, const OnboardingStatus& status);
    // The first page's summary under its title, and its three promises (title, detail).
    static QString welcomeSummary();
    static QList<std::pair<QString, QString>> welcomePromises();

    // ---- View-owned state (survives page changes) ------------------------------------------------

    // The run number of the rosette demonstration: "Rejouer" adds 1.
    int demoRun() const { return m_demoRun; }
    void replayDemo();
    // The outcome of the last folder choice that was not cancelled.
    std::optional<FolderChoice> folderChoice() const { return m_folderChoice; }
    // Awaits actions.chooseFolder(): cancelled changes nothing, opened or busy is kept.
    void chooseFolderTask();
    bool isRecordingShortcut() const { return m_isRecordingShortcut; }
    void setRecordingShortcut(bool recording);
    const std::optional<platform::Shortcut::Rejection>& shortcutRejection() const
    {
        return m_shortcutRejection;
    }
    void setShortcutRejection(const std::optional<platform::Shortcut::Rejection>& rejection);

    // ---- What is on screen, for the pages and the tests ---------------------------------------

    QLabel* titleLabel() const { return m_title; }
    QList<QAbstractButton*> buttons() const { return m_buttons; }
    QAbstractButton* backButton() const { return m_back; }
    // The button that Return presses on this page, if any.
    QAbstractButton* defaultButton() const { return m_default; }
    StepBars* stepBars() const { return m_stepBars; }
    PackBadge* packBadge() const { return m_packBadge; }
    // The current page's content container and illustration side (none on the last page).
    QWidget* pageContent() const { return m_content; }
    QWidget* illustration() const { return m_illustration; }

signals:
    void flowEdited(const OnboardingFlow& flow);
    void statusChanged();
    void demoRunChanged();
    void folderChoiceChanged();
    void isRecordingShortcutChanged();
    void shortcutRejectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showPage(bool fade);
    QWidget* buildPage();
    QWidget* buildPageColumn(QWidget* parent);
    void buildPageContent(QVBoxLayout* content);
    void followStepBars();
    void fillButtonRow();
    void press(const PageButton& button);
    void focusTitle();

    OnboardingFlow m_flow;
    OnboardingStatus m_status;
    OnboardingActions m_actions;
    PageFactory m_contentFactory;
    PageFactory m_illustrationFactory;
    int m_demoRun = 0;
    std::optional<FolderChoice> m_folderChoice;
    bool m_isRecordingShortcut = false;
    std::optional<platform::Shortcut::Rejection> m_shortcutRejection;

    QPointer<QWidget> m_page;
    QLabel* m_title = nullptr;
    TokenLabel* m_subtitle = nullptr;
    StepBars* m_stepBars = nullptr;
    PackBadge* m_packBadge = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_illustration = nullptr;
    QWidget* m_buttonRow = nullptr;
    QAbstractButton* m_back = nullptr;
    QAbstractButton* m_default = nullptr;
    QList<QAbstractButton*> m_buttons;
    QList<PageButton> m_shownButtons;
    QShortcut* m_previous;
};

} // namespace quorvane
