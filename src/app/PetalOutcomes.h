#pragma once

#include "core/Path.h"
#include "core/Proposal.h"
#include "core/RuleAction.h"

#include <QList>
#include <memory>
#include <optional>

namespace quorvane {

class Coordinator;
class MainThreadRelay;

// Plans every petal's action for the selection in the background, so that a petal that cannot act
// is greyed before the user reaches it and a chosen petal previews at once.
//
// One task on the shared thread pool plans the actions one after another: by category, by date, to
// sort (when on the rosette), the custom petals, the formats on offer (when the conversion petal is
// on the rosette), then the duplicate scan that serves duplicates and clean-up, last because it alone
// reads contents. Each result is validated there and handed to the main thread, where it is kept
// only when the analysis that made it is still the current one (its generation); a cancelled task
// publishes nothing more.
//
// Main thread, except the task.
class PetalOutcomes
{
public:
    explicit PetalOutcomes(Coordinator& coordinator);
    // Results still on their way are dropped.
    ~PetalOutcomes();

    // Starts the analysis of these files and stores its handle as the coordinator's analysis. Does
    // not cancel an earlier one: the rosette's reset does.
    void analyse(const QList<Path>& files);
    // Stores one result (none: refused) of the analysis of `generation` and shows it on the petal,
    // or in the format sub-ring; serves the petal the user chose while it was being planned.
    void apply(const std::optional<Proposal>& proposal, const RuleAction& action, qint64 generation);

    // The rule action of a main petal (an index into the layout's items); none for the petals that
    // plan nothing of their own (conversions, usual folders, renaming, by subject), for a custom
    // petal whose action is gone, and for an index out of range.
    std::optional<RuleAction> ruleAction(int petal) const;
    // The first petal of the layout that holds the action; none for conversions, which live in the
    // format sub-ring, and for an action not on the rosette.
    std::optional<int> petalIndex(const RuleAction& action) const;

    static bool isConversion(const RuleAction& action);

private:
    Coordinator& m_coordinator;
    std::shared_ptr<MainThreadRelay> m_relay;
};

} // namespace quorvane
