#include "execution/images/DecoderThreads.h"

#include "platform/AllowedProcessors.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QThreadPool>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>
#include <vector>

namespace quorvane {

namespace {

// This program started again with the same arguments, in the environment as it is now; returns only
// when it cannot be.
void startAgain()
{
    QFile command(QStringLiteral("/proc/self/cmdline"));
    if (!command.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> arguments = command.readAll().split('\0');
    std::vector<char*> argv;
    for (const QByteArray& argument : arguments) {
        if (!argument.isEmpty())
            argv.push_back(const_cast<char*>(argument.constData()));
    }
    argv.push_back(nullptr);
    // By its own path, which names the process as before.
    char program[4096] = {};
    if (::readlink("/proc/self/exe", program, sizeof program - 1) > 0)
        ::execv(program, argv.data());
}

// Calls OpenMP's function of that name with `value` when OpenMP is loaded.
void setOpenMp(const char* function, int value)
{
    using Set = void (*)(int);
    if (const auto set = reinterpret_cast<Set>(::dlsym(RTLD_DEFAULT, function)))
        set(value);
}

} // namespace

void DecoderThreads::bound()
{
    // OpenMP (LibRaw's development) is loaded with the program itself (Qt's hashing library needs
    // it), and read its settings from the environment then: the size of its threads' stacks is
    // taken from there once and for all, so a program started with one starts again without it.
    if (qEnvironmentVariableIsSet("OMP_STACKSIZE") || qEnvironmentVariableIsSet("GOMP_STACKSIZE")) {
        ::unsetenv("OMP_STACKSIZE");
        ::unsetenv("GOMP_STACKSIZE");
        startAgain();
    }
    // The libraries that size their work by the processors this thread may run on (dav1d, OpenMP,
    // Qt's pool) see `most` at the most, whatever the machine has, once the process runs on a run of
    // `most` of them; decoder processes started one after the other take different runs of the
    // machine's (by their process ids).
    platform::AllowedProcessors::holdTo(most, unsigned(::getpid()));
    // Its team for the parallel regions this thread (the one that decodes) starts, never nested,
    // whatever the environment said; and the same from the environment for an OpenMP loaded later.
    setOpenMp("omp_set_num_threads", most);
    setOpenMp("omp_set_max_active_levels", 1);
    const QByteArray threads = QByteArray::number(most);
    ::setenv("OMP_NUM_THREADS", threads.constData(), 1);
    ::setenv("OMP_THREAD_LIMIT", threads.constData(), 1);
    ::setenv("OMP_MAX_ACTIVE_LEVELS", "1", 1);
    ::setenv("OMP_STACKSIZE", (QByteArray::number(stackBytes >> 10) + 'K').constData(), 1);
    // Qt's pool (QImage's large conversions and reductions) keeps its threads a while once idle: they
    // end with their work instead, so that none is left beside the next decoder's.
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(most);
    pool->setExpiryTimeout(0);
    // OpenJPEG starts a pool of that many threads with each decoder it makes, before the count each
    // decoder is given (DecoderThreads::most at the most).
    ::unsetenv("OPJ_NUM_THREADS");
    // Every thread started without a stack size of its own: OpenMP's team (started with none when
    // the environment gave none), std::thread's, OpenJPEG's, libheif's and its decoders'.
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0)
        return;
    ::pthread_attr_setstacksize(&attributes, std::size_t(stackBytes));
    ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
}

} // namespace quorvane
