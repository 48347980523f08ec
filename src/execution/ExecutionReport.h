#pragma once

#include "execution/FailureReason.h"

#include <QHashFunctions>
#include <QList>
#include <cstdint>

namespace quorvane {

// What a run did: which operations failed and why, and how far it went.
struct ExecutionReport
{
    // One operation that failed, by its index in the plan.
    struct Failure
    {
        int operationIndex = 0;
        FailureReason reason;

        friend bool operator==(const Failure&, const Failure&) = default;
    };

    std::int64_t runID = 0;
    QList<Failure> failures; // in plan order
    int attemptedCount = 0;  // operations begun before the run ended: all of them unless stopped
    bool wasStopped = false; // attemptedCount is below the number of operations of the plan

    // The attempted operations that reached their destination. An item that arrived but also
    // stayed at its old place (sourceLeftBehind) counts as done.
    int succeededCount() const
    {
        int failed = 0;
        for (const Failure& failure : failures)
            failed += failure.reason.kind == FailureReason::Kind::sourceLeftBehind ? 0 : 1;
        return attemptedCount - failed;
    }

    friend bool operator==(const ExecutionReport&, const ExecutionReport&) = default;
};

inline size_t qHash(const ExecutionReport::Failure& failure, size_t seed = 0)
{
    return qHashMulti(seed, failure.operationIndex, failure.reason);
}

} // namespace quorvane
