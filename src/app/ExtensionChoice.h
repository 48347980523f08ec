#pragma once

#include "core/ConversionFamily.h"
#include "core/RuleAction.h"

#include <QList>
#include <QString>

namespace quorvane {

// One format the conversion petal offers: the short name on its sub-petal, the line that says what
// comes out (also the preview's summary once taken), the rule action planned for it and the
// preview's title.
struct ExtensionChoice
{
    QString label;
    QString detail;
    RuleAction action;
    QString title;

    // Whether the format is written by LibreOffice, which the computer may lack.
    bool needsOffice() const { return action.kind() == RuleAction::Kind::convertDocument; }

    friend bool operator==(const ExtensionChoice&, const ExtensionChoice&) = default;
};

// The formats of a family in the order they are offered; never empty. The texts are looked up in
// the current language at each call.
QList<ExtensionChoice> extensionChoices(ConversionFamily family);

} // namespace quorvane
