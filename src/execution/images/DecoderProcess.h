#pragma once

#include "execution/images/DecoderThreads.h"
#include "execution/images/PictureAnswer.h"
#include "execution/images/PictureRequest.h"
#include "platform/ChildProcess.h"

#include <QString>
#include <chrono>
#include <stop_token>

namespace quorvane {

// One process that decodes pictures (DecoderService) for this one: everything this program reads of a
// picture it did not make is decoded there, out of its own memory. The kernel holds the process to its
// allowance beyond what it holds once started (RLIMIT_DATA and RLIMIT_AS, platform::OwnMemoryLimit),
// whatever the decoders allocate, their own buffers and tables and the pixels they hand over included;
// a decode that breaks it ends the process, or fails in it, and this process only sees the picture
// refused. A caller that gives up kills it at once, whatever it is doing. The pixels come back in a
// sealed memory file that this process maps or reads, once the answer is found to be what was asked.
//
// The process answers one request after the other for as long as it lives; it ends when it is told
// to, when it breaks its limit, when a decode left it holding more than it did at its start, when it
// answers what was not asked, or when this process goes. One caller at a time (DecoderProcesses hands
// them out).
class DecoderProcess
{
public:
    // The program, in the folder of the plug-ins (platform::PluginLibrary::folders()).
    static constexpr const char* programName = "quorvane-decode-pictures";
    // The time its start may take (a tenth of a second on an idle machine).
    static constexpr std::chrono::milliseconds startLimit{10000};
    // What a process holds beyond its allowance: the stacks of the decoders' threads, bounded
    // (DecoderThreads), and the data of the libraries opened on its first picture of a kind.
    static constexpr qint64 dataMargin = DecoderThreads::stackReserve + (qint64(16) << 20);
    // The address space beyond that: reservations that hold no memory (the allocator's arenas, guard
    // pages).
    static constexpr qint64 addressMargin = qint64(1) << 30;
    // The longest a request waits for its answer once the process runs, whatever its caller: a
    // declared size (the header alone is read, in a moment), and any request that no stop can end
    // (the largest pictures take some seconds).
    static constexpr std::chrono::milliseconds declareLimit{5000};
    static constexpr std::chrono::milliseconds unstoppableLimit{300000};

    // A process that holds to `allowance` bytes for its decoding; started on the first request.
    explicit DecoderProcess(qint64 allowance);
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    qint64 allowance() const { return m_allowance; }

    // Starts the process when it does not run; false when it cannot be (startFailure() says why) or the
    // stop came first.
    bool start(const std::stop_token& stop = {});
    // Why the last start failed, in words for a log.
    QString startFailure() const { return m_startFailure; }

    // The request about the file open at `file` (a regular file, passed to the process as it is),
    // answered by the process; a stop kills it, and so does the end of the wait a request may take
    // (declareLimit, unstoppableLimit).
    PictureAnswer ask(int file, const PictureRequest& request, const std::stop_token& stop = {});

    // Whether the process can take another request: it runs, answered the last one whole, and did
    // not say it ends.
    bool isReusable() const;

    // The program's path, or empty when it is nowhere.
    static QString program();

private:
    qint64 m_allowance;
    platform::ChildProcess m_process;
    bool m_retiring = false;
    QString m_startFailure;
};

} // namespace quorvane
