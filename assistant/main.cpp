// quorvane-assistant: the program that runs the models for Quorvane. Started on demand by the
// application's client; listens on "assistant.sock" in the instance folder and ends after a minute
// without requests.
#include "AssistantServer.h"
#include "ChatTemplateProcess.h"
#include "LlamaEngine.h"
#include "intelligence/assistant/AssistantEndpoint.h"
#include "intelligence/assistant/AssistantReply.h"
#include "intelligence/assistant/ProcessorSupport.h"
#include "platform/network/InstanceFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace quorvane;

namespace {

// Holds the folder's "assistant.lock" for the life of the process, with this process's id written
// in it; false when another service of this user holds it. The lock goes with the process, however
// it ends, so a service that died leaves nothing that stops the next one.
bool claim(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(AssistantEndpoint::lockPath(folder)).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        ::close(fd);
        return false;
    }
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.constData(), std::size_t(pid.size()), 0);
    }
    return true; // the descriptor stays open, and the lock held, until the process ends
}

// Claims the folder for this service. A service that is ending has closed its socket but holds the
// lock a while longer (its models unloaded): the claim is tried again while nobody listens, for as
// long as a client waits for a start, so that the service started for a request that came in that
// moment takes over instead of leaving the client without one. False when another service listens,
// or never lets go.
bool claimWhenFree(const QString& folder)
{
    const auto until = std::chrono::steady_clock::now() + AssistantEndpoint::startWait;
    while (!claim(folder)) {
        if (AssistantEndpoint::listens(folder) || std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Half the processors, so that the desktop stays responsive while the models work.
int defaultThreads()
{
    return std::max(1, QThread::idealThreadCount() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    // Started again by itself to render a model's chat template, bounded (ChatTemplateProcess).
    if (argc == 2 && std::strcmp(argv[1], ChatTemplateProcess::option) == 0)
        return ChatTemplateProcess::serve();
    // Asked before any of the models' code runs: on a processor without the instruction sets it is
    // built for, the service stays up to answer every request with those it lacks.
    const QStringList missingInstructions = ProcessorSupport::missingInstructions();
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-assistant"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs Quorvane's language and embedding models."));
    parser.addHelpOption();
    const QCommandLineOption folderOption(QStringLiteral("folder"), QStringLiteral("Socket folder."),
                                          QStringLiteral("path"), AssistantEndpoint::defaultFolder());
    const QCommandLineOption threadsOption(QStringLiteral("threads"), QStringLiteral("CPU threads."),
                                           QStringLiteral("count"));
    const QCommandLineOption idleOption(QStringLiteral("idle-seconds"),
                                        QStringLiteral("Seconds without requests before ending."),
                                        QStringLiteral("seconds"), QStringLiteral("60"));
    parser.addOptions({folderOption, threadsOption, idleOption});
    parser.process(application);

    const QString folder = parser.value(folderOption);
    if (const auto error = platform::InstanceFolder::prepare(folder)) {
        std::fprintf(stderr, "quorvane-assistant: %s: %s\n", qPrintable(folder),
                     qPrintable(platform::InstanceFolder::describe(*error)));
        return 1;
    }
    if (!claimWhenFree(folder))
        return 0; // another service of this user runs already

    // The thread count: the option, else $QUORVANE_ASSISTANT_THREADS, else half the processors.
    QString threadsText = parser.value(threadsOption);
    if (threadsText.isEmpty())
        threadsText = qEnvironmentVariable("QUORVANE_ASSISTANT_THREADS");
    bool valid = false;
    int threads = threadsText.toInt(&valid);
    if (!valid || threads < 1)
        threads = defaultThreads();
    // The idle time: the option, else $QUORVANE_ASSISTANT_IDLE_SECONDS, else a minute.
    QString idleText = parser.value(idleOption);
    if (!parser.isSet(idleOption) && qEnvironmentVariableIsSet("QUORVANE_ASSISTANT_IDLE_SECONDS"))
        idleText = qEnvironmentVariable("QUORVANE_ASSISTANT_IDLE_SECONDS");
    const int idleSeconds = std::max(1, idleText.toInt());

    std::unique_ptr<LlamaEngine> engine;
    if (missingInstructions.isEmpty())
        engine = std::make_unique<LlamaEngine>(threads, extractedFileText, QStringLiteral("/proc/self/exe"));
    else
        std::fprintf(stderr, "quorvane-assistant: this processor lacks %s, which the models need\n",
                     qPrintable(missingInstructions.join(QStringLiteral(", "))));
    AssistantServer server(std::move(engine), std::chrono::seconds(idleSeconds), nullptr,
                           AssistantReply::unsupportedProcessor(missingInstructions));
    server.setStallFile(qEnvironmentVariable("QUORVANE_ASSISTANT_STALL_FILE"));
    QObject::connect(&server, &AssistantServer::idle, &application, [&] {
        server.close();
        application.quit();
    });
    // A service that can no longer be reached must not keep the lock from a replacement.
    QObject::connect(&server, &AssistantServer::lost, &application, [&] {
        std::fprintf(stderr, "quorvane-assistant: the socket in %s is lost\n", qPrintable(folder));
        application.exit(1);
    });
    if (!server.listen(AssistantEndpoint::socketPath(folder))) {
        std::fprintf(stderr, "quorvane-assistant: cannot listen in %s\n", qPrintable(folder));
        return 1;
    }
    return application.exec();
}
