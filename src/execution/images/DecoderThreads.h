#pragma once

#include <QtGlobal>

namespace quorvane {

// The threads the decoder process starts, bounded whatever the machine's processors or the
// environment it was started with say. The data limit the process is held to counts every thread's
// stack reservation whole (8 MiB by default), and the decoders start threads by the processor:
// LibRaw develops with OpenMP (a thread a processor, or what OMP_NUM_THREADS says), OpenJPEG starts
// a pool (of OPJ_NUM_THREADS when set), libheif decodes a grid's tiles on threads of its own (each
// tile of an HEVC grid with a worker thread of libde265's), dav1d (libheif's AV1 decoder, for AVIF)
// starts a thread for each processor the process may run on, and so does Qt's thread pool (large
// conversions and reductions). Bounded in number and in stack, their stacks take a fixed part of the
// process's margin, so that a picture accepted on one machine is accepted on any.
class DecoderThreads
{
public:
    // The most threads a decoder runs at once.
    static constexpr int most = 4;
    // The stack each of them reserves.
    static constexpr qint64 stackBytes = qint64(4) << 20;
    // The threads beside the process's first that can run at once: the decoder process's own
    // watching thread, OpenMP's team (kept once started, beside the thread that called it), and the
    // threads of the decoder at work: OpenJPEG's pool, dav1d's, Qt's pool (its threads end with their
    // work), or libheif's for a grid's tiles with libde265's worker beside each (twice `most`).
    static constexpr int mostBeside = 1 + (most - 1) + 2 * most;
    // The most threads the process runs at once.
    static constexpr int mostInProcess = 1 + mostBeside;
    // The stacks that can be mapped at once: the C library keeps the stacks of ended threads for the
    // next ones, never more than the threads that ran at once.
    static constexpr qint64 stackReserve = mostBeside * stackBytes;

    // Bounds the threads this process starts from now on: the decoder process calls it first, before
    // it starts a thread, holds itself to its limits or opens the codecs' plug-in. The process runs on
    // `most` of the processors it may run on from then on, which is all that the libraries that
    // count them see (platform::AllowedProcessors::holdTo); Qt's pool runs `most` threads at the most,
    // which end with their work. A program started with a stack size for OpenMP's threads in its
    // environment is started again without it.
    static void bound();
};

} // namespace quorvane
