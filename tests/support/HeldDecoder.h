#pragma once

#include "HeldProcess.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <vector>

namespace quorvane::test {

// A decoder process (quorvane-decode-pictures) that descends from this process (or from a service
// it started), held where it is once it is seen at work on a file: stopped (SIGSTOP) while it holds
// that file open. A decoder holds the file of a request from the moment it receives it until its
// answer is made, and lets it go before it sends the answer: held with the file still open, it has
// not answered, and answers nothing until it is let go. Whatever the machine's speed, the work it
// was given is still under way when the test acts. A decoder held while idle answers the next
// request it is given no more.
class HeldDecoder
{
public:
    // The processor time a decoder spends on the file before `hold` holds it: its decoder under way,
    // past the request's reading.
    static constexpr std::chrono::milliseconds work{30};

    // Waits up to `limit` for a decoder at work on `file`, and holds it once it has spent `work` on
    // it. None when no decoder was seen at work on the file, or each one seen let it go before it was
    // held (its answer made).
    static std::optional<HeldDecoder> hold(const QString& file,
                                           std::chrono::milliseconds limit = std::chrono::seconds(60));
    // The same for a decoder holding any of the files, among the processes that descend from
    // `ancestor` (a service started detached, whose decoders are no descendants of this process),
    // held once it has spent `spent` on it (none: as soon as it is seen holding it).
    static std::optional<HeldDecoder> hold(const QStringList& files, qint64 ancestor,
                                           std::chrono::milliseconds spent,
                                           std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Holds every decoder that descends from this process, each waiting for its next request (kept
    // idle once it answered an earlier one), for a picture too quick to decode to be seen at work
    // on: the request one of them is given next stays unanswered until it is let go. Only while no
    // request is under way, as the caller knows.
    static std::vector<HeldDecoder> holdIdle();

    qint64 pid() const { return m_process.pid(); }
    // The file it holds; none for a decoder held while idle.
    const QString& file() const { return m_file; }
    // Whether the process has ended (reaped, or a zombie its parent has not reaped yet).
    bool isGone() const { return m_process.isGone(); }
    // Whether a request has come to it whole while it is held: the frame its parent sent waits
    // unread on its end of the channel. Read through a copy of that end taken from the process
    // (pidfd_getfd), which a test may take of a process it started; false when it cannot be.
    bool hasRequestWaiting() const;
    // Lets it go on (it answers), once.
    void release() { m_process.release(); }

    // Asks `stop` of the caller whose work this decoder holds, waits up to `bound` for that work to
    // end, then lets the decoder go: work the stop did not end goes on to its end. Whether it ended
    // within `bound` of the stop.
    template <typename Result>
    bool stopAndLetGo(const std::function<void()>& stop, std::future<Result>& work,
                      std::chrono::milliseconds bound)
    {
        stop();
        const bool ended = work.wait_for(bound) == std::future_status::ready;
        release();
        return ended;
    }

private:
    HeldDecoder(HeldProcess process, QString file)
        : m_process(std::move(process))
        , m_file(std::move(file))
    {
    }

    HeldProcess m_process;
    QString m_file;
};

} // namespace quorvane::test
