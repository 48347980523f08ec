#pragma once

#include <QtGlobal>

namespace quorvane {

// The threads the decoder process starts, bounded whatever the machine's processors or the
// environment it was started with say. The data limit the process is held to counts every thread's
// stack reservation whole (8 MiB by default), and the decoders start threads by the processor:
// LibRaw develops with OpenMP (a thread a processor, or what OMP_NUM_THREADS says), OpenJPEG starts
// a pool (of OPJ_NUM_THREADS when set), libheif decodes a grid's tiles on threads of its own. Bounded
// in number and in stack, their stacks take a fixed part of the process's margin, so that a picture
// accepted on one machine is accepted on any.
class DecoderThreads
{
public:
    // The most threads a decoder runs at once.
    static constexpr int most = 4;
    // The stack each of them reserves.
    static constexpr qint64 stackBytes = qint64(4) << 20;
    // The stacks that can be mapped at once: the decoder process's own watching thread, OpenMP's team
    // (kept once started, beside the thread that called it), and the threads of another decoder (a
    // pool, or libheif's) running meanwhile; the C library keeps the stacks of ended threads for the
    // next ones of the same size, never more than these at once.
    static constexpr qint64 stackReserve = (1 + (most - 1) + most) * stackBytes;

    // Bounds the threads this process starts from now on: the decoder process calls it first, before
    // it starts a thread, holds itself to its limits or opens the codecs' plug-in. A program started
    // with a stack size for OpenMP's threads in its environment is started again without it.
    static void bound();
};

} // namespace quorvane
