#pragma once

#include <QtGlobal>
#include <functional>
#include <stop_token>

namespace quorvane {

// How many threads work spread over the processors may use: the count of processors the calling
// thread may run on, from 1 to most.
int parallelWorkers(int most);

// One item of parallel work: its index, the worker that runs it (0 is the calling thread) and the
// token that tells it to end early.
using ParallelWork = std::function<void(qsizetype index, int worker, std::stop_token stop)>;

// Runs work for every index below count on up to `workers` threads, the calling thread among them;
// the other threads are started for the call and have all ended when it returns. Indexes are taken
// in increasing order, each by the next free worker, so a worker may keep tools of its own, chosen
// by its number (below `workers`).
//
// No further index is taken once `stop` is requested, `poll` answers true or an item has thrown;
// the token handed to the items running is then requested, so that long items can end early.
// `poll` is only ever called on the calling thread: before each item that thread takes, and every
// 10 ms while it waits for the other workers.
//
// Returns false when the work was stopped (by `stop` or `poll`), true otherwise. An exception
// thrown by an item is rethrown once every worker has ended: that of the lowest index when several
// items threw.
bool parallelFor(qsizetype count, int workers, const ParallelWork& work, std::stop_token stop = {},
                 const std::function<bool()>& poll = {});

// Splits 0..count into consecutive ranges, as many as parallelWorkers(4) allows with at least
// minimumPerRange items each (one range at least), and runs work(range, begin, end) for each with
// parallelFor. Returns the number of ranges. Every range runs even when another throws.
int forEachRange(qsizetype count, qsizetype minimumPerRange,
                 const std::function<void(int range, qsizetype begin, qsizetype end)>& work);

} // namespace quorvane
