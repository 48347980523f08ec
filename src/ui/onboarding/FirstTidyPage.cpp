/*
 * Lists the steps as numbered rows above one line that refresh() shows or hides. The text of that
 * line is fixed from the start; the view's folder choice decides only whether it is visible. The
 * constructor calls refresh() itself, so a page built after a choice was made starts in the right
 * state, without waiting for the signal.
 */
#include "ui/onboarding/FirstTidyPage.h"

#include "ui/foundation/Tokens.h"
#include "ui/onboarding/Numbered.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/TokenLabel.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace quorvane {

FirstTidyPage::FirstTidyPage(OnboardingView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Incremented before use, so the rows are numbered 1, 2 and 3 in the order steps() returns
    // them.
    int number = 0;
    for (const QString& step : steps())
        column->addWidget(new Numbered(++number, step, this));
    m_busy = new TokenLabel(busyLine(), Tokens::font(12), Tokens::textSecondary, this);
    m_busy->setWordWrap(true);
    column->addWidget(m_busy);
    connect(&view, &OnboardingView::folderChoiceChanged, this, &FirstTidyPage::refresh);
    refresh();
}

QStringList FirstTidyPage::steps()
{
    return {QCoreApplication::translate("FirstTidyPage", "Choisis un dossier"),
            QCoreApplication::translate("FirstTidyPage", "Choisis un pétale dans la rosace"),
            QCoreApplication::translate("FirstTidyPage",
                                        "Valide le plan. Ctrl+Z, juste après, remet tout en place")};
}

QString FirstTidyPage::busyLine()
{
    return QCoreApplication::translate(
        "FirstTidyPage", "La rosace n'a pas pu s'ouvrir : un rangement ou un aperçu est en cours.");
}

void FirstTidyPage::refresh()
{
    // `opened` and `cancelled` both hide the line, which clears an earlier `busy`.
    m_busy->setVisible(m_view.folderChoice() == FolderChoice::busy);
}

} // namespace quorvane
