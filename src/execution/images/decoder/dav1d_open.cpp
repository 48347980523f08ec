// dav1d, the AV1 decoder that libheif reads AVIF pictures with, is opened by libheif with dav1d's own
// defaults: as many frames decoded at once as the square root of the processors it sees, each frame
// in flight holding the coefficients of a whole frame (some hundreds of megabytes for a picture of
// 48 megapixels), and a thread for each processor. A picture is one frame, and libheif gives no say in
// either. This program defines dav1d's entry point, which libheif's call reaches before dav1d's own
// (the program's symbols come first), and opens dav1d with one frame at a time, on the threads the
// decoder process allows (DecoderThreads).

#include "core/ParallelFor.h"
#include "execution/images/DecoderThreads.h"

#include <QtGlobal>
#include <cerrno>
#include <dav1d/dav1d.h>
#include <dlfcn.h>
#include <unistd.h>

namespace {

using Open = int (*)(Dav1dContext**, const Dav1dSettings*);

// dav1d's own entry point, in the library already loaded with libheif; none when dav1d is not.
Open dav1dOpen()
{
    static const Open open = [] {
        void* library =
            ::dlopen("libdav1d.so." QT_STRINGIFY(DAV1D_API_VERSION_MAJOR), RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<Open>(::dlsym(library, "dav1d_open")) : nullptr;
    }();
    return open;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int dav1d_open(Dav1dContext** context,
                                                                 const Dav1dSettings* settings)
{
    const Open open = dav1dOpen();
    if (!open || !settings)
        return DAV1D_ERR(ENOSYS);
    Dav1dSettings held = *settings;
    held.max_frame_delay = 1;
    // The picture decoded on the process's first thread has the threads a decoder may run; a grid's
    // tile, decoded on one of libheif's threads beside the other tiles', is decoded on that thread
    // alone.
    held.n_threads = ::gettid() == ::getpid() ? quorvane::parallelWorkers(quorvane::DecoderThreads::most) : 1;
    return open(context, &held);
}
