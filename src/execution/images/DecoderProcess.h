#pragma once

#include "execution/images/DecoderThreads.h"
#include "execution/images/PictureAnswer.h"
#include "execution/images/PictureRequest.h"

#include <QString>
#include <chrono>
#include <stop_token>
#include <sys/types.h>

namespace quorvane {

// One process that decodes pictures (PictureDecoding.h) for this one: everything this program reads
// of a picture it did not make is decoded there, out of its own memory. The kernel holds the process
// to its allowance beyond what it holds once started (RLIMIT_DATA and RLIMIT_AS, platform::
// OwnMemoryLimit), whatever the decoders allocate, their own buffers and tables included; a decode
// that breaks it ends the process, or fails in it, and this process only sees the picture refused. A
// caller that gives up kills it at once, whatever it is doing. The pixels come back in a memory file
// that this process maps: the picture is not copied again here.
//
// The process answers one request after the other for as long as it lives; it ends when it is told
// to, when it breaks its limit, when a decode left it holding more than it did at its start, or when
// this process goes. One caller at a time (DecoderProcesses hands them out).
class DecoderProcess
{
public:
    // The program, in the folder of the plug-ins (platform::PluginLibrary::folders()).
    static constexpr const char* programName = "quorvane-decode-pictures";
    // The time its start may take.
    static constexpr std::chrono::milliseconds startLimit{30000};
    // What a process holds beyond its allowance: the stacks of the decoders' threads, bounded
    // (DecoderThreads), and the data of the libraries opened on its first picture of a kind.
    static constexpr qint64 dataMargin = DecoderThreads::stackReserve + (qint64(16) << 20);
    // The address space beyond that: reservations that hold no memory (the allocator's arenas, guard
    // pages).
    static constexpr qint64 addressMargin = qint64(1) << 30;

    // A process that holds to `allowance` bytes for its decoding; started on the first request.
    explicit DecoderProcess(qint64 allowance);
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    qint64 allowance() const { return m_allowance; }

    // The request about the file open at `file` (a regular file, passed to the process as it is),
    // answered by the process; a stop kills it.
    PictureAnswer ask(int file, const PictureRequest& request, const std::stop_token& stop = {});

    // Whether the process can take another request: it runs, answered the last one whole, and did
    // not say it ends.
    bool isReusable() const;

    // The program's path, or empty when it is nowhere.
    static QString program();

    // The program's own work: holds itself to its allowance (its arguments), then answers the
    // requests that come on descriptor 3 until it closes. Returns the program's exit code.
    static int serve(int argc, char** argv);

private:
    bool start(const std::stop_token& stop);
    void end();

    qint64 m_allowance;
    pid_t m_pid = -1;
    int m_channel = -1;
    bool m_retiring = false;
};

} // namespace quorvane
