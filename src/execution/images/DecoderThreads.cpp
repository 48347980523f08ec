#include "execution/images/DecoderThreads.h"

#include <QByteArray>
#include <cstdlib>
#include <pthread.h>

namespace quorvane {

void DecoderThreads::bound()
{
    // OpenMP's team and its threads' stacks (in kibibytes), whatever the environment said.
    const QByteArray threads = QByteArray::number(most);
    ::setenv("OMP_NUM_THREADS", threads.constData(), 1);
    ::setenv("OMP_THREAD_LIMIT", threads.constData(), 1);
    ::setenv("OMP_STACKSIZE", (QByteArray::number(stackBytes >> 10) + 'K').constData(), 1);
    // OpenJPEG starts a pool of that many threads with each decoder it makes, before the count each
    // decoder is given (DecoderThreads::most at the most).
    ::unsetenv("OPJ_NUM_THREADS");
    // Every other thread started without a stack size of its own: std::thread's, OpenJPEG's, libheif's
    // and its decoders'.
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0)
        return;
    ::pthread_attr_setstacksize(&attributes, std::size_t(stackBytes));
    ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
}

} // namespace quorvane
