#pragma once

#include "core/CustomAction.h"
#include "core/FileCategory.h"
#include "core/FileFilter.h"
#include "core/Path.h"
#include "ui/rosette/ActionDraft.h"
#include "ui/rosette/PetalIcon.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace quorvane {

// What the custom action form holds while it is shown, and what it derives from it: the filter, the
// name (typed, else suggested), whether it can be saved, the summary sentence and the action it
// saves. A form is seeded once, from the action being edited or from a draft, and nothing of it
// outlives the form.
struct ActionFormState
{
    std::optional<CustomAction> original; // the action being edited; none for a new one
    std::optional<QString> typedName;     // none while the name follows the suggestion
    std::optional<FileCategory> category; // none: every type
    QString nameContains;
    QString origin;
    QString days;      // free text; the first positive number in it counts
    QString megabytes; // free text; the first positive number in it counts
    std::optional<Path> destination;
    std::optional<PetalIcon> icon; // none: the default icon
    bool showsMoreCriteria = false;

    // The state a form opens with: from the edited action and the icon its petal stores, else from
    // the draft, else blank. A filter with several categories opens on every type; "Plus de
    // critères" opens shown when the filter sets an origin, an age or a size.
    static ActionFormState seeded(const std::optional<CustomAction>& original,
                                  const std::optional<PetalIcon>& icon,
                                  const std::optional<ActionDraft>& draft);

    bool isEditing() const { return original.has_value(); }

    // The filter the fields describe, the folded criteria included. An age that gives no positive
    // number is left out, one with a fraction is rounded up to whole days, one beyond the 64-bit
    // range is held at its largest value; a size is kept unrounded.
    FileFilter filter() const;
    // The name field's text: the typed name, else the suggestion from the filter and destination.
    QString name() const;
    // Typing in the name field: from then on the typed text wins, even when empty.
    void setName(const QString& text) { typedName = text; }
    // A name that is not blank once spaces and tabs are trimmed, and a destination.
    bool canSave() const;
    // No criterion and no destination.
    bool isBlank() const;
    // The invitation while blank, else the sentence that says what the petal will do.
    QString summary() const;
    // The last two components of the destination joined with " › "; empty without one.
    QString destinationText() const;
    // A destination is chosen and is not an existing folder: the first tidy creates it.
    bool destinationIsMissing() const;
    // The action the form saves, with the edited action's id or `freshId`; none without a
    // destination. The name is trimmed; the folder's existence is read now.
    std::optional<CustomAction> saved(const QUuid& freshId) const;

    friend bool operator==(const ActionFormState&, const ActionFormState&) = default;
};

} // namespace quorvane
