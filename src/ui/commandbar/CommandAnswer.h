#pragma once

#include "ui/foundation/PetalAction.h"

#include <QList>

namespace quorvane {

// What a typed command asks for: some actions, none (with the closest ones), or nothing typed yet.
struct CommandAnswer
{
    enum class Kind
    {
        recognized,    // the text asks for `actions`, best first
        notUnderstood, // no action recognized; `actions` are the closest ones, best first, never
                       // bySubject nor usual
        suggestions,   // the text is empty once normalised: the caller shows its suggestions
    };

    Kind kind = Kind::suggestions;
    QList<PetalAction> actions;

    static CommandAnswer recognized(QList<PetalAction> actions)
    {
        return {Kind::recognized, std::move(actions)};
    }
    static CommandAnswer notUnderstood(QList<PetalAction> closest)
    {
        return {Kind::notUnderstood, std::move(closest)};
    }
    static CommandAnswer suggestions() { return {Kind::suggestions, {}}; }

    bool operator==(const CommandAnswer&) const = default;
};

} // namespace quorvane
