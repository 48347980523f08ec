/*
 * Shows the ways to open the rosette and lets the user record another shortcut. The view holds the
 * state: a click sets its recording flag, and the change signal makes buildShortcutRow replace the
 * shortcut row with one that holds a recorder or a key cap. refresh updates the texts of the row
 * in place without replacing it. m_shownRecording remembers which kind of row is standing, so the
 * two can tell when the view's flag has moved ahead of the row.
 */
#include "ui/onboarding/RosacePage.h"

#include "ui/foundation/KeyCap.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/TextButton.h"
#include "ui/onboarding/TokenLabel.h"
#include "ui/onboarding/Way.h"

#include <QApplication>
#include <QVBoxLayout>

namespace quorvane {

namespace {

QString rosacePageTranslated(const char* text)
{
    return QCoreApplication::translate("RosacePage", text);
}

} // namespace

RosacePage::RosacePage(OnboardingView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_error = new TokenLabel(QString(), Tokens::font(12), Tokens::textDanger, this);
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    m_contextRow = new Way(rosacePageTranslated("« Ranger avec Quorvane »"),
                           rosacePageTranslated("Dans le menu du gestionnaire de fichiers."), false,
                           new KeyCap(rosacePageTranslated("Clic droit")), this);
    m_contextRow->setAccessibleName(
        rosacePageTranslated("« Ranger avec Quorvane » : clic droit, dans le menu du "
                             "gestionnaire de fichiers."));
    column->addWidget(m_contextRow);
    m_change = new TextButton(rosacePageTranslated("Changer le raccourci"), Tokens::font(13, QFont::Medium),
                              Tokens::textAccent, 0, this);
    connect(m_change, &QAbstractButton::clicked, this, &RosacePage::startShortcutChange);
    column->addWidget(m_change, 0, Qt::AlignLeft);
    // Needs m_error and m_change, which it and refresh use. It puts its row at index 0, above the
    // error line created first.
    buildShortcutRow();

    connect(&view, &OnboardingView::statusChanged, this, &RosacePage::refresh);
    connect(&view, &OnboardingView::shortcutRejectionChanged, this, &RosacePage::refresh);
    connect(&view, &OnboardingView::isRecordingShortcutChanged, this, [this] {
        // Rebuilds only when the mode really differs from the row on screen; a repeated signal
        // would otherwise replace a recorder that is listening.
        if (m_view.isRecordingShortcut() != m_shownRecording)
            buildShortcutRow();
    });
}

// A rejection from the recorder wins over the status's error; with neither, there is no line.
std::optional<QString> RosacePage::errorLine(const std::optional<platform::Shortcut::Rejection>& rejection,
                                             const std::optional<QString>& shortcutError)
{
    if (rejection)
        return Wording::shortcutRejection(*rejection);
    return shortcutError;
}

QString RosacePage::shortcutDetail(bool isRecording, const platform::Shortcut& shortcut)
{
    if (isRecording)
        return rosacePageTranslated("Échap pour garder %1.").arg(shortcut.displayString());
    return rosacePageTranslated("Partout, même sans la souris.");
}

void RosacePage::startShortcutChange()
{
    // Clears the last rejection first, so that a new recording doesn't start under an old error.
    m_view.setShortcutRejection(std::nullopt);
    m_view.setRecordingShortcut(true);
}

void RosacePage::buildShortcutRow()
{
    const bool recording = m_view.isRecordingShortcut();
    // Set before refresh runs below, which compares it with the view's flag.
    m_shownRecording = recording;
    const platform::Shortcut& shortcut = m_view.status().shortcut;
    QWidget* keys = nullptr;
    if (recording) {
        auto* recorder = new ShortcutRecorder(shortcut, true);
        // The view outlives the page and its rows: the recorder's last word (when it goes away
        // with the page) still reaches the actions.
        OnboardingView* view = &m_view;
        // The view is both the context and the captured pointer, never the page, so these
        // connections hold while the page is being destroyed.
        connect(recorder, &ShortcutRecorder::onReject, view,
                [view](std::optional<platform::Shortcut::Rejection> rejection) {
                    view->setShortcutRejection(rejection);
                });
        connect(recorder, &ShortcutRecorder::onRecord, view, [view](const platform::Shortcut& recorded) {
            // An accepted shortcut also removes the error left by an earlier rejected attempt.
            view->setShortcutRejection(std::nullopt);
            view->actions().setShortcut(recorded);
        });
        connect(recorder, &ShortcutRecorder::onRecordingChange, view, [view](bool isRecording) {
            // The actions hear of the change both ways, but the view's flag is only lowered here;
            // it is raised in startShortcutChange.
            view->actions().setShortcutRecording(isRecording);
            if (!isRecording)
                view->setRecordingShortcut(false);
        });
        m_recorder = recorder;
        keys = recorder;
    } else {
        // refresh and the focus code below take null to mean that no recorder is shown.
        m_recorder = nullptr;
        keys = new KeyCap(shortcut.displayString());
    }
    auto* row = new Way(rosacePageTranslated("Le raccourci"), shortcutDetail(recording, shortcut), recording,
                        keys, this);
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The keyboard stays on the row's business: the recorder when it listens, the change button
    // after it.
    const bool hadFocus = m_shortcutRow && m_shortcutRow->isAncestorOf(QApplication::focusWidget());
    if (Way* previous = m_shortcutRow) {
        // The old row may be the one whose recorder is reporting right now.
        previous->hide();
        column->removeWidget(previous);
        // Deletion waits for the event loop, so a recorder in the middle of a signal isn't
        // destroyed under its own call.
        previous->deleteLater();
    }
    m_shortcutRow = row;
    column->insertWidget(0, row);
    m_change->setVisible(!recording);
    refresh();
    // A page not yet on screen doesn't claim the focus for its recorder. When the recorder goes,
    // the focus moves to the change button only if it was inside the old row.
    if (m_recorder && isVisible())
        m_recorder->setFocus(Qt::OtherFocusReason);
    else if (hadFocus)
        m_change->setFocus(Qt::OtherFocusReason);
}

void RosacePage::refresh()
{
    const OnboardingStatus& status = m_view.status();
    // Both must hold: the view's flag may have changed while the old row still stands, and a key
    // cap row must not be described as recording.
    const bool recording = m_view.isRecordingShortcut() && m_shownRecording;
    m_shortcutRow->setDetail(shortcutDetail(recording, status.shortcut));
    if (recording) {
        m_shortcutRow->setAccessibleName(rosacePageTranslated("Le raccourci"));
        if (m_recorder)
            m_recorder->setShortcut(status.shortcut);
    } else {
        m_shortcutRow->setAccessibleName(
            rosacePageTranslated("Le raccourci : %1. Partout, même sans la souris.")
                .arg(status.shortcut.spokenDescription()));
        // The cast gives null when the row still holds a recorder, and the keys are then left as
        // they are until the row is rebuilt.
        if (auto* cap = qobject_cast<KeyCap*>(m_shortcutRow->keys()))
            cap->setKeys(status.shortcut.displayString());
    }
    const std::optional<QString> error = errorLine(m_view.shortcutRejection(), status.shortcutError);
    m_error->setVisible(error.has_value());
    // Emptied as well as hidden, so no old error stays in the label.
    m_error->setPlainText(error.value_or(QString()));
}

} // namespace quorvane
