// Times a tray program from the moment it is started to the moment its item is registered with the
// tray host, with the processor time its threads took by then, and to the moment it has answered the
// host's first question (its properties: title, icon, menu), asked as soon as it registered, as a
// panel asks before it draws the icon; then reads its resident memory once
// it has settled: quorvane, a bare QSystemTrayIcon program, and the same bare program linked with
// every library quorvane loads, in turn, on a private session bus where this program is the tray
// host. Needs an X display (scripts/with-x11-desktop.sh gives one).
//
//   bench_tray_start [--runs N] [--settle-ms MS] [--program PATH] [--before PATH] [--verbose]
//
// --program starts another build of `quorvane` than the one beside this benchmark; --before adds
// a fourth program in turn with the others, an older build of `quorvane` to compare with.
#include "PrivateSessionBus.h"
#include "StatusNotifierWatcher.h"
#include "TrayBench.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

using quorvane::test::PrivateSessionBus;
using quorvane::test::StatusNotifierWatcher;
using namespace quorvane::bench;

namespace {

struct Program
{
    QString name;
    QString binary;
    QTemporaryDir home;
    std::vector<double> startMs;
    std::vector<double> answeredMs;
    std::vector<double> processorMs;
    std::vector<double> rssMiB;
    std::vector<double> anonymousMiB;
};

struct Sample
{
    double startMs;
    double answeredMs;
    double processorMs;
    double rssMiB;
    double anonymousMiB;
};

struct Memory
{
    double residentMiB = 0;
    // Of which pages of its own (heap, stacks, relocated library data), the rest being pages of
    // mapped files (code and read-only data, shared with any other process that maps them).
    double anonymousMiB = 0;
};

std::optional<Memory> memoryOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto mebibytes = [](const QByteArray& line) {
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    };
    Memory memory;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            memory.residentMiB = mebibytes(line);
        else if (line.startsWith("RssAnon:"))
            memory.anonymousMiB = mebibytes(line);
    }
    if (memory.residentMiB <= 0)
        return std::nullopt;
    return memory;
}

// The processor time the threads of `pid` have run for, in milliseconds (the scheduler's own count,
// in nanoseconds): what a start costs whatever else the machine runs, where the time to the tray
// also holds the waits for a processor.
double processorMsOf(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    double total = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            total += schedstat.readAll().split(' ').first().toDouble() / 1e6;
    }
    return total;
}

QProcessEnvironment environmentFor(const Program& program, const PrivateSessionBus& bus)
{
    return userEnvironment(program.home.filePath(QStringLiteral("home")),
                           program.home.filePath(QStringLiteral("runtime")), bus.address());
}

// One start of `program`, ended once measured.
std::optional<Sample> measure(Program& program, const PrivateSessionBus& bus, StatusNotifierWatcher& watcher,
                              int settleMs, bool verbose)
{
    QProcess process;
    process.setProcessEnvironment(environmentFor(program, bus));
    process.setProcessChannelMode(verbose ? QProcess::ForwardedChannels : QProcess::ForwardedErrorChannel);
    if (!verbose)
        process.setStandardOutputFile(QProcess::nullDevice());
    bool registered = false;
    QString item;
    const auto connection = QObject::connect(&watcher, &StatusNotifierWatcher::StatusNotifierItemRegistered,
                                             [&registered, &item](const QString& registeredItem) {
                                                 registered = true;
                                                 item = registeredItem;
                                             });
    QElapsedTimer clock;
    clock.start();
    process.start(program.binary, {});
    bool ok = serveUntil([&] { return registered || process.state() == QProcess::NotRunning; }, 60000) &&
              registered;
    const double startMs = clock.nsecsElapsed() / 1e6;
    const double processorMs = ok ? processorMsOf(process.processId()) : 0;
    QObject::disconnect(connection);
    // The host's first question, as soon as the item registered: "<bus name><object path>".
    double answeredMs = 0;
    if (ok) {
        const qsizetype slash = item.indexOf(QLatin1Char('/'));
        QDBusMessage question = QDBusMessage::createMethodCall(
            item.left(slash), item.mid(slash), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("GetAll"));
        question << QStringLiteral("org.kde.StatusNotifierItem");
        QDBusPendingCallWatcher answer(bus.connection().asyncCall(question, 10000));
        ok = serveUntil([&] { return answer.isFinished(); }, 15000) && !answer.isError();
        answeredMs = clock.nsecsElapsed() / 1e6;
    }
    std::optional<Memory> memory;
    if (ok) {
        serveUntil([&] { return process.state() == QProcess::NotRunning; }, settleMs);
        memory = memoryOf(process.processId());
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    // The item leaves the host's list with its owner.
    serveUntil([&] { return watcher.registeredStatusNotifierItems().isEmpty(); }, 5000);
    if (!ok || !memory) {
        std::fprintf(stderr, "%s: no tray item, or no memory figure\n", qPrintable(program.name));
        return std::nullopt;
    }
    return Sample{startMs, answeredMs, processorMs, memory->residentMiB, memory->anonymousMiB};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    int runs = 15;
    int settleMs = 2000;
    bool verbose = false;
    QString quorvaneBinary = QStringLiteral(QUORVANE_BINARY);
    QString beforeBinary;
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size())
            runs = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--settle-ms") && i + 1 < arguments.size())
            settleMs = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--program") && i + 1 < arguments.size())
            quorvaneBinary = arguments[++i];
        else if (arguments[i] == QLatin1String("--before") && i + 1 < arguments.size())
            beforeBinary = arguments[++i];
        else if (arguments[i] == QLatin1String("--verbose"))
            verbose = true;
        else {
            std::fprintf(
                stderr,
                "usage: bench_tray_start [--runs N] [--settle-ms MS] [--program PATH] [--before PATH] "
                "[--verbose]\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_tray_start needs an X display (scripts/with-x11-desktop.sh)\n");
        return 2;
    }

    PrivateSessionBus bus;
    StatusNotifierWatcher watcher;
    if (!hostTray(bus, watcher))
        return 1;

    const int programCount = beforeBinary.isEmpty() ? 3 : 4;
    Program programs[4];
    programs[0].name = QStringLiteral("quorvane");
    programs[0].binary = quorvaneBinary;
    programs[1].name = QStringLiteral("bare");
    programs[1].binary = QStringLiteral(BARE_TRAY_BINARY);
    programs[2].name = QStringLiteral("bare+libs");
    programs[2].binary = QStringLiteral(BARE_TRAY_LINKED_BINARY);
    programs[3].name = QStringLiteral("before");
    programs[3].binary = beforeBinary;
    const auto measured = [&programs, programCount] { return std::span(programs, programCount); };
    for (Program& program : measured()) {
        QDir(program.home.path()).mkpath(QStringLiteral("home"));
        QDir(program.home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(program.home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // One start of each not counted: the first start of quorvane in a home makes its journal and
    // settings, and the system's caches warm up.
    for (Program& program : measured()) {
        if (!measure(program, bus, watcher, 0, verbose))
            return 1;
    }
    for (int run = 0; run < runs; ++run) {
        for (Program& program : measured()) {
            const std::optional<Sample> sample = measure(program, bus, watcher, settleMs, verbose);
            if (!sample)
                return 1;
            program.startMs.push_back(sample->startMs);
            program.answeredMs.push_back(sample->answeredMs);
            program.processorMs.push_back(sample->processorMs);
            program.rssMiB.push_back(sample->rssMiB);
            program.anonymousMiB.push_back(sample->anonymousMiB);
        }
    }

    QTextStream out(stdout);
    out << "runs: " << runs << " of each, in turn; memory read " << settleMs
        << " ms after the item registered\n";
    out << qSetFieldWidth(14) << Qt::left << "program"
        << "figure"
        << "min"
        << "median"
        << "max" << qSetFieldWidth(0) << '\n';
    out << qSetRealNumberPrecision(4);
    constexpr int figureCount = 5;
    double medians[4][figureCount] = {};
    for (int p = 0; p < programCount; ++p) {
        const std::pair<const char*, const std::vector<double>*> figures[figureCount] = {
            {"start ms", &programs[p].startMs},
            {"answered ms", &programs[p].answeredMs},
            {"cpu ms", &programs[p].processorMs},
            {"RSS MiB", &programs[p].rssMiB},
            {"anon MiB", &programs[p].anonymousMiB}};
        for (int f = 0; f < figureCount; ++f) {
            const Summary summary = summarise(*figures[f].second);
            medians[p][f] = summary.median;
            out << qSetFieldWidth(14) << programs[p].name << figures[f].first << summary.min << summary.median
                << summary.max << qSetFieldWidth(0) << '\n';
        }
    }
    out << qSetRealNumberPrecision(3);
    for (int p : {0, 2, 3}) {
        if (p >= programCount)
            continue;
        out << "ratio " << programs[p].name << " / bare (medians): start " << medians[p][0] / medians[1][0]
            << ", answered " << medians[p][1] / medians[1][1] << ", cpu " << medians[p][2] / medians[1][2]
            << ", RSS " << medians[p][3] / medians[1][3] << ", anon " << medians[p][4] / medians[1][4]
            << '\n';
    }
    return 0;
}
