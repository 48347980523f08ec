/*
 * Shows the pack's card with a note under it and, on construction, may start a download. Two
 * progress values are read from the status: `pack` feeds the card and the note, while `model` only
 * decides on that download. refresh() runs on construction and on each statusChanged, and lets an
 * unsupported processor override what note() would say.
 */
#include "ui/onboarding/IntelligencePage.h"

#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/PackCard.h"
#include "ui/onboarding/TokenLabel.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace quorvane {

IntelligencePage::IntelligencePage(OnboardingView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_card = new PackCard(view.status().pack, view.status().packSize, this);
    column->addWidget(m_card);
    m_note = new TokenLabel(QString(), Tokens::font(12), Tokens::textSecondary, this);
    m_note->setWordWrap(true);
    column->addWidget(m_note);
    connect(&view, &OnboardingView::statusChanged, this, &IntelligencePage::refresh);
    // The page is connected and filled before the download is requested, so a status change that
    // follows finds it already in step.
    refresh();
    // Only a missing model is fetched: one that downloads, is checked, failed or is there is left
    // as it is, and none on a processor that could not run it.
    if (view.status().model.kind == ModelProgress::Kind::missing &&
        view.status().missingInstructions.isEmpty())
        view.actions().downloadModel();
}

std::optional<IntelligencePage::Note> IntelligencePage::note(const ModelProgress& pack)
{
    // Verifying counts as part of the download and keeps its note; a failed pack reads like a
    // missing one, since both can still be added later.
    switch (pack.kind) {
    case ModelProgress::Kind::downloading:
    case ModelProgress::Kind::verifying:
        return Note{QCoreApplication::translate(
                        "IntelligencePage", "Le téléchargement continue en arrière-plan : tu peux passer à "
                                            "la suite, et même fermer cette fenêtre."),
                    true};
    case ModelProgress::Kind::missing:
    case ModelProgress::Kind::failed:
        return Note{QCoreApplication::translate(
                        "IntelligencePage", "Tu pourras l'ajouter ou le retirer plus tard, dans Général."),
                    false};
    case ModelProgress::Kind::installed:
        break;
    }
    // No note for an installed pack: refresh() then hides the label.
    return std::nullopt;
}

void IntelligencePage::refresh()
{
    const OnboardingStatus& status = m_view.status();
    m_card->setSize(status.packSize);
    m_card->setPack(status.pack);
    if (!status.missingInstructions.isEmpty()) {
        // Why nothing is offered here.
        m_note->setVisible(true);
        m_note->setPlainText(Wording::unsupportedProcessor(status.missingInstructions));
        m_note->setColorToken(Tokens::textDanger);
        // Without this return the pack's note would replace the reason: for a `missing` pack, it
        // would promise that the pack can be added later.
        return;
    }
    const std::optional<Note> shown = note(status.pack);
    m_note->setVisible(shown.has_value());
    if (shown) {
        m_note->setPlainText(shown->text);
        // Set each time a note is shown, since the label may still have the danger or the other
        // note's colour.
        m_note->setColorToken(shown->isPrimary ? Tokens::textPrimary : Tokens::textSecondary);
    }
}

} // namespace quorvane
