// Runs image conversion steps, to be timed as a whole process:
//   quorvane-convert-image SOURCE DESTINATION [MAX_PIXEL_SIDE]
// The output type follows DESTINATION's extension; DESTINATION must not exist yet.
//   quorvane-convert-image --folder SOURCE_FOLDER DESTINATION_FOLDER EXTENSION [MAX_PIXEL_SIDE]
// converts every file of SOURCE_FOLDER, one after the other in this one process as a run converts
// the files of its plan, to DESTINATION_FOLDER/NAME.EXTENSION (NAME: the file's name without its
// last suffix). The outputs a run before left there are removed first, so that runs can follow one
// another. At the end it prints the files converted, and the peak resident memory (VmHWM), processor
// times and minor page faults of this process and of each of its child processes still running (the
// decoder processes, where pictures are decoded in them).
//   quorvane-convert-image --make-photo PATH [WIDTH HEIGHT]
// writes the benchmark's photograph (6000 × 4000 pixels unless told) as a JPEG file.
//   quorvane-convert-image --make-photos FOLDER [COUNT [WIDTH HEIGHT]]
// writes COUNT photographs of one folder (200 of 1224 × 816 pixels unless told, about 1 MP, each
// another scene) as FOLDER/photo-NNN.jpg.
//   quorvane-convert-image --make-huffman-webp PATH [SIDE]
// writes the lossless WebP of (SIDE / 4)² prefix code groups (SIDE 1024 unless told).
//   quorvane-convert-image --conversion-stopped SOURCE DESTINATION STOP_AFTER_MS [ROUNDS]
// converts SOURCE to DESTINATION as a run does, the run stopped STOP_AFTER_MS after the conversion
// began, ROUNDS times (5 unless told), and prints how long after each stop the conversion returned,
// how it ended and whether anything was left at DESTINATION.
//   quorvane-convert-image --look-given-up SOURCE SIDE STOP_AFTER_MS [ROUNDS]
// looks at SOURCE reduced to SIDE pixels as Quick Look does, gives the look up STOP_AFTER_MS after it
// began, ROUNDS times (5 unless told), and prints how long after each stop the look returned.

#include "BenchPhoto.h"
#include "CraftedWebp.h"
#include "execution/FileFailure.h"
#include "execution/images/ImageConversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stop_token>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// A figure of /proc/PID/status in kB (VmHWM, VmRSS), -1 when it cannot be read.
qint64 statusKilobytes(const QString& pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A child's processor times and minor page faults so far, from /proc/PID/stat; empty when it is gone.
QString childWork(const QString& pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which may hold spaces, in brackets: state is field 3.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return {};
    const double tick = double(::sysconf(_SC_CLK_TCK));
    return QStringLiteral("%1 s user, %2 s system, %3 minor page faults")
        .arg(fields[11].toLongLong() / tick, 0, 'f', 2)
        .arg(fields[12].toLongLong() / tick, 0, 'f', 2)
        .arg(fields[7].toLongLong());
}

// The process ids of this process's children that still run, from every thread's list.
QStringList childProcesses()
{
    QStringList children;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks.filePath(task) + QStringLiteral("/children"));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& pid : list.readAll().simplified().split(' ')) {
            if (!pid.isEmpty() && !children.contains(QString::fromLatin1(pid)))
                children.append(QString::fromLatin1(pid));
        }
    }
    return children;
}

int convertFolder(const QString& sourceFolder, const QString& destinationFolder, const QString& extension,
                  std::optional<int> maxPixelSide)
{
    const QDir sources(sourceFolder);
    if (!sources.exists()) {
        std::fprintf(stderr, "no folder %s\n", qPrintable(sourceFolder));
        return 2;
    }
    const QFileInfoList files = sources.entryInfoList(QDir::Files, QDir::Name);
    if (!QDir().mkpath(destinationFolder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(destinationFolder));
        return 2;
    }
    const QDir destinations(destinationFolder);
    QStringList outputs;
    for (const QFileInfo& file : files) {
        outputs.append(destinations.filePath(file.completeBaseName() + QLatin1Char('.') + extension));
        QFile::remove(outputs.back());
    }
    const auto type = quorvane::imageOutputType(outputs.value(0, QStringLiteral("x.") + extension));
    int converted = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        try {
            quorvane::convertImageFile(files[i].filePath(), outputs[i], type, maxPixelSide);
            ++converted;
        } catch (const quorvane::FileFailure& failure) {
            std::fprintf(stderr, "%s failed: kind %d, code %d\n", qPrintable(files[i].fileName()),
                         int(failure.reason.kind), failure.reason.code);
        }
    }
    std::printf("converted %d of %d files\n", converted, int(files.size()));
    rusage own = {};
    ::getrusage(RUSAGE_SELF, &own);
    std::printf(
        "this process: peak resident memory %lld kB; %.2f s user, %.2f s system, %ld minor page faults\n",
        statusKilobytes(QStringLiteral("self"), "VmHWM"), own.ru_utime.tv_sec + own.ru_utime.tv_usec / 1e6,
        own.ru_stime.tv_sec + own.ru_stime.tv_usec / 1e6, own.ru_minflt);
    for (const QString& child : childProcesses())
        std::printf("child process %s: peak resident memory %lld kB; %s\n", qPrintable(child),
                    statusKilobytes(child, "VmHWM"), qPrintable(childWork(child)));
    return converted == files.size() ? 0 : 1;
}

// Runs `work` on a thread `rounds` times, asks it to stop `stopAfterMs` after each began, and prints
// how long after each stop it returned and how it ended (what `work` says).
void timeStops(const char* what, int stopAfterMs, int rounds,
               const std::function<QString(const std::stop_token&)>& work)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration duration) {
        return std::chrono::duration<double, std::milli>(duration).count();
    };
    QList<double> latencies;
    for (int round = 1; round <= rounds; ++round) {
        std::stop_source stop;
        std::atomic<bool> returned{false};
        QString ending;
        Clock::time_point end;
        const Clock::time_point start = Clock::now();
        std::thread worker([&] {
            ending = work(stop.get_token());
            end = Clock::now();
            returned = true;
        });
        std::this_thread::sleep_until(start + std::chrono::milliseconds(stopAfterMs));
        const Clock::time_point stopped = Clock::now();
        const bool before = returned;
        stop.request_stop();
        worker.join();
        if (before) {
            std::printf("round %d: the %s ended before the stop, after %.1f ms (%s)\n", round, what,
                        ms(end - start), qPrintable(ending));
            continue;
        }
        latencies.append(ms(end - stopped));
        std::printf("round %d: stopped after %.1f ms, returned %.1f ms later (%s)\n", round,
                    ms(stopped - start), latencies.back(), qPrintable(ending));
    }
    if (!latencies.isEmpty()) {
        std::sort(latencies.begin(), latencies.end());
        std::printf("from the stop to the %s's return: %.1f to %.1f ms, median %.1f ms\n", what,
                    latencies.front(), latencies.back(), latencies[latencies.size() / 2]);
    }
}

// A run stopped while it converts a picture: how long the conversion takes to return, how it ended,
// and whether anything was left at the destination.
int conversionStopped(const QString& source, const QString& destination, int stopAfterMs, int rounds)
{
    timeStops("conversion", stopAfterMs, rounds, [&](const std::stop_token& stop) {
        QFile::remove(destination);
        QString ending = QStringLiteral("converted");
        try {
            quorvane::convertImageFile(source, destination, quorvane::imageOutputType(destination),
                                       std::nullopt, [&stop] { return stop.stop_requested(); });
        } catch (const quorvane::FileFailure& failure) {
            ending = failure.reason.kind == quorvane::FailureReason::Kind::stopped
                         ? QStringLiteral("stopped")
                         : QStringLiteral("failed: kind %1, code %2")
                               .arg(int(failure.reason.kind))
                               .arg(failure.reason.code);
        }
        return ending + (QFile::exists(destination) ? QStringLiteral(", the output there")
                                                    : QStringLiteral(", nothing left there"));
    });
    QFile::remove(destination);
    return 0;
}

// A look given up while its picture is decoded: how long the look takes to return, the worker free
// again.
int lookGivenUp(const QString& source, int side, int stopAfterMs, int rounds)
{
    timeStops("look", stopAfterMs, rounds, [&](const std::stop_token& stop) {
        return quorvane::readImageFile(source, side, stop) ? QStringLiteral("a picture")
                                                           : QStringLiteral("no picture");
    });
    return 0;
}

int makePhotos(const QString& folder, int count, int width, int height)
{
    if (!QDir().mkpath(folder))
        return 1;
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("photo-%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        if (!quorvane::bench::writeBenchJpeg(QDir(folder).filePath(name), width, height, i))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Only the PDF output needs the GUI application; the others need no platform plugin.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == QLatin1String("--make-photo")) {
        const int width = args.size() >= 4 ? args[2].toInt() : 6000;
        const int height = args.size() >= 4 ? args[3].toInt() : 4000;
        return quorvane::bench::writeBenchJpeg(args[1], width, height) ? 0 : 1;
    }
    if (args.size() >= 2 && args[0] == QLatin1String("--make-photos")) {
        const int count = args.size() >= 3 ? args[2].toInt() : 200;
        const int width = args.size() >= 5 ? args[3].toInt() : 1224;
        const int height = args.size() >= 5 ? args[4].toInt() : 816;
        return makePhotos(args[1], count, width, height);
    }
    if (args.size() >= 2 && args[0] == QLatin1String("--make-huffman-webp")) {
        const int side = args.size() >= 3 ? args[2].toInt() : 1024;
        QFile file(args[1]);
        const QByteArray data = quorvane::test::huffmanGroupsWebp(side);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() ? 0 : 1;
    }
    if (args.size() >= 4 && args[0] == QLatin1String("--conversion-stopped"))
        return conversionStopped(args[1], args[2], args[3].toInt(), args.size() >= 5 ? args[4].toInt() : 5);
    if (args.size() >= 4 && args[0] == QLatin1String("--look-given-up"))
        return lookGivenUp(args[1], args[2].toInt(), args[3].toInt(), args.size() >= 5 ? args[4].toInt() : 5);
    if (args.size() >= 4 && args[0] == QLatin1String("--folder")) {
        std::optional<int> maxPixelSide;
        if (args.size() >= 5)
            maxPixelSide = args[4].toInt();
        return convertFolder(args[1], args[2], args[3], maxPixelSide);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quorvane-convert-image SOURCE DESTINATION [MAX_PIXEL_SIDE]\n"
                             "       quorvane-convert-image --folder SOURCE_FOLDER DESTINATION_FOLDER "
                             "EXTENSION [MAX_PIXEL_SIDE]\n");
        return 2;
    }
    std::optional<int> maxPixelSide;
    if (args.size() >= 3)
        maxPixelSide = args[2].toInt();
    try {
        quorvane::convertImageFile(args[0], args[1], quorvane::imageOutputType(args[1]), maxPixelSide);
    } catch (const quorvane::FileFailure& failure) {
        std::fprintf(stderr, "failed: kind %d, code %d\n", int(failure.reason.kind), failure.reason.code);
        return 1;
    }
    return 0;
}
