#pragma once

#include "core/Proposal.h"

#include <optional>

namespace quorvane {

// What planning one rule action for the current selection gave: the validated proposal (it may hold
// no operation), or a refusal of the whole plan, which carries no reason.
struct Outcome
{
    std::optional<Proposal> proposal; // none: refused

    static Outcome ready(Proposal proposal) { return Outcome{std::move(proposal)}; }
    static Outcome refused() { return Outcome{}; }

    bool isRefused() const { return !proposal.has_value(); }
    // Ready with at least one operation: the petal can act.
    bool canAct() const { return proposal && !proposal->plan.operations.isEmpty(); }

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

} // namespace quorvane
