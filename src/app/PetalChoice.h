#pragma once

#include "app/ExtensionChoice.h"
#include "core/FileOperation.h"
#include "core/RuleAction.h"
#include "ui/preview/PlanPreviewContent.h"
#include "ui/preview/RowNote.h"
#include "ui/rosette/RosacePetal.h"

#include <QHash>
#include <functional>
#include <optional>

namespace quorvane {

class Coordinator;

// Turns a choice in the rosette into a preview: a main petal is looked up among the outcomes (or
// waits for its own), the conversion petal opens the format sub-ring, a format chosen there is
// looked up in turn, and the preview panel shows the plan centred on the screen. Operations that
// would download a file kept online leave a sorting plan while the computer is offline; a
// conversion plan is shown as it is. A refused plan never opens a preview: the rosette's status line
// says so and the rosette stays open.
//
// Main thread.
class PetalChoice
{
public:
    explicit PetalChoice(Coordinator& coordinator);

    // Reports the choice of a petal to the usage statistics (nothing for an index out of range).
    void reportPetalChosen(int index) const;
    void choosePetal(int index);
    // Opens the format sub-ring around the conversion petal, unless a ring is already open.
    void openFormatChooser();
    void chooseConversion(int index);
    // A conversion's outcome arrived (none: refused): serves the format chosen meanwhile, or greys
    // its sub-petal in the open ring when it cannot act.
    void applyConversionOutcome(const std::optional<Proposal>& proposal, const RuleAction& action);
    void showPreview(const PlanPreviewContent& content, const std::optional<RuleAction>& action);

    // The sub-petal of a format: enabled while its outcome is unknown and the selection can be
    // worked on, then by its outcome; a format LibreOffice writes is greyed without it.
    RosacePetal conversionPetal(const ExtensionChoice& choice) const;
    // The notes of the to-sort preview: for each operation's file whose last activity is known, when
    // it arrived or was opened, marked to check (so it starts unchecked) within the last 30 days.
    QHash<Path, RowNote> toSortNotes(const QList<FileOperation>& operations) const;

    // "Choisis un format".
    static QString formatPrompt();
    // "Rien à convertir ici".
    static QString nothingToConvert();
    // The reason a format LibreOffice writes is greyed without it.
    static QString officeMissing();
    // "Quorvane ne peut pas ranger cette sélection".
    static QString cannotTidy();
    // "Quorvane ne peut pas convertir cette sélection".
    static QString cannotConvert();

private:
    // The ready proposal of an action. Without an outcome yet, `wait` records the choice and the
    // status line says the selection is being analysed; a refused plan writes `refusal` there.
    std::optional<Proposal> readyProposal(const RuleAction& action, const std::function<void()>& wait,
                                          const QString& refusal) const;

    Coordinator& m_coordinator;
};

} // namespace quorvane
