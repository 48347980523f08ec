// From a selection of 1000 files to every petal planned and the rosette updated, in process: through
// the coordinator (the analysis on the thread pool, each result stored and shown on the main thread,
// the rosette painted offscreen), beside the same plans made and validated one after another on the
// calling thread with nothing around them. While the coordinator works, a 1 ms timer on the main
// thread records the longest time between two of its ticks: the longest slice the main thread spent
// on anything else, which must stay under a frame (16 ms).
//
//   bench_petal_outcomes [benchmark flags]   over $QUORVANE_PETALS_FOLDER (default
//                                            /tmp/quorvane-petals-bench), laid out on first use
//
// Run with QT_QPA_PLATFORM=offscreen.

#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "core/CleanUp.h"
#include "core/ConversionFamily.h"
#include "core/PlanRefused.h"
#include "core/PlanValidator.h"
#include "core/RemoveDuplicates.h"
#include "core/RuleAction.h"
#include "core/ToSort.h"
#include "execution/spreadsheets/XLSXReader.h"
#include "ui/rosette/RosaceModel.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace quorvane;

namespace {

constexpr int fileCount = 1000;

QString benchFolder()
{
    const QByteArray folder = qgetenv("QUORVANE_PETALS_FOLDER");
    return folder.isEmpty() ? QStringLiteral("/tmp/quorvane-petals-bench") : QString::fromLocal8Bit(folder);
}

// Ten kinds of files, a hundred of each, with real contents: photographs and drawings encoded by Qt
// (every tenth photograph a copy of another), PDF documents, a LibreOffice workbook, notes, tables,
// sounds, archives and installers.
void layOut(const QString& folder)
{
    QDir().mkpath(folder);
    const QByteArray workbook = [] {
        QFile file(QStringLiteral(QUORVANE_WORKBOOK));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (int i = 0; i < fileCount / 10; ++i) {
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(folder + '/' + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("cannot lay out the folder");
        };
        QImage picture(96, 64, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 3 % 360, 200, 100 + i % 150));
        QPainter(&picture).drawText(10, 30, QString::number(i));
        const auto encoded = [&](const char* format) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, format);
            return bytes;
        };
        write(QStringLiteral("photo %1.jpg").arg(i % 10 == 9 ? i - 1 : i), encoded("jpeg"));
        if (i % 10 == 9)
            QFile::copy(folder + QStringLiteral("/photo %1.jpg").arg(i - 1),
                        folder + QStringLiteral("/photo %1 (copie).jpg").arg(i - 1));
        write(QStringLiteral("dessin %1.png").arg(i), encoded("png"));
        {
            QPdfWriter pdf(folder + QStringLiteral("/facture %1.pdf").arg(i));
            QPainter painter(&pdf);
            painter.drawText(100, 100, QStringLiteral("Facture %1").arg(i));
        }
        write(QStringLiteral("tableau %1.xlsx").arg(i), workbook);
        write(QStringLiteral("notes %1.txt").arg(i), QByteArray("Notes ") + QByteArray::number(i) + '\n');
        write(QStringLiteral("mesures %1.csv").arg(i),
              "date;valeur\n2026-01-01;" + QByteArray::number(i) + '\n');
        write(QStringLiteral("son %1.mp3").arg(i), "ID3\x03" + QByteArray::number(i));
        write(QStringLiteral("archive %1.zip").arg(i),
              "PK\x05\x06" + QByteArray(18, '\0') + QByteArray::number(i));
        write(QStringLiteral("outil %1.deb").arg(i), "!<arch>\n" + QByteArray::number(i));
        write(QStringLiteral("page %1.html").arg(i), "<p>" + QByteArray::number(i) + "</p>");
    }
}

const QList<Path>& selection()
{
    static const QList<Path> files = [] {
        const QString folder = benchFolder();
        if (!QDir(folder).exists())
            layOut(folder);
        QList<Path> found;
        for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
            found.append(folder + '/' + name);
        if (found.size() != fileCount)
            qFatal("%s does not hold the %d files laid out", qPrintable(folder), fileCount);
        return found;
    }();
    return files;
}

// Every kind of petal the rosette plans: the five rule actions and the formats on offer.
PetalLayout everyPlannedPetal()
{
    PetalLayout layout;
    layout.items = {PetalItem::action(PetalAction::byType),  PetalItem::action(PetalAction::byDate),
                    PetalItem::action(PetalAction::toSort),  PetalItem::action(PetalAction::duplicates),
                    PetalItem::action(PetalAction::cleanUp), PetalItem::action(PetalAction::extensions)};
    return layout;
}

// The slices of the main thread between two ticks of a 1 ms timer: the longest in wall time, and the
// longest in the main thread's own processor time. On a loaded machine the first also holds the
// time the thread waited for a processor; the second is what work on the main thread held it.
class MainThreadProbe
{
public:
    MainThreadProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_lastBusy = threadTime();
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    double longestMilliseconds() const { return double(m_longest) / 1e6; }
    double longestBusyMilliseconds() const { return double(m_longestBusy) / 1e6; }
    int busySlicesOverAFrame() const { return m_busyOverAFrame; }

private:
    static qint64 threadTime()
    {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 busy = threadTime();
        m_longest = std::max(m_longest, now - m_last);
        m_longestBusy = std::max(m_longestBusy, busy - m_lastBusy);
        m_busyOverAFrame += busy - m_lastBusy > 16'000'000 ? 1 : 0;
        m_last = now;
        m_lastBusy = busy;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastBusy = 0;
    qint64 m_longest = 0;
    qint64 m_longestBusy = 0;
    int m_busyOverAFrame = 0;
};

void report(benchmark::State& state, const MainThreadProbe& probe)
{
    state.counters["longest_slice_ms"] = probe.longestMilliseconds();
    state.counters["longest_busy_slice_ms"] = probe.longestBusyMilliseconds();
    state.counters["busy_slices_over_16ms"] = probe.busySlicesOverAFrame();
}

void BM_ThroughTheCoordinator(benchmark::State& state)
{
    const QList<Path>& files = selection();
    const QString journal = benchFolder() + QStringLiteral("-journal/journal.sqlite");
    QDir().mkpath(QFileInfo(journal).path());
    ShellBackends backends;
    backends.journalPath = journal;
    Coordinator coordinator(backends);
    coordinator.start();
    coordinator.setLayout(everyPlannedPetal());
    // With 1 the rosette is on screen and repaints as its petals change; with 0 it is hidden.
    if (state.range(0))
        coordinator.rosacePanel()->present();
    MainThreadProbe probe;
    for (auto _ : state) {
        probe.start();
        // What showing the rosette on a new selection does, then the analysis.
        coordinator.clearOutcomes();
        coordinator.setSelection(files);
        coordinator.setExtensionChoices(extensionChoices(ConversionFamily::dominant(files)));
        QList<RosacePetal> petals;
        for (const PetalItem& item : coordinator.layout().items)
            petals.append(RosacePetal::fromItem(item, coordinator.layout(), true));
        coordinator.rosace()->setPetals(petals);
        coordinator.analyseOutcomes(files);
        QEventLoop loop;
        QObject::connect(&coordinator, &Coordinator::outcomesChanged, &loop, [&] {
            if (coordinator.outcomes().contains(RuleAction::cleanUp()))
                loop.quit();
        });
        loop.exec();
        QCoreApplication::processEvents(); // the last repaint of the rosette
        probe.stop();
    }
    report(state, probe);
    state.counters["outcomes"] = double(coordinator.outcomes().size());
}
BENCHMARK(BM_ThroughTheCoordinator)
    ->ArgName("rosette_shown")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5);

// The probe alone on an idle main thread for as long as the coordinator takes: what the machine's
// load does to the slices without any work of ours.
void BM_IdleMainThread(benchmark::State& state)
{
    MainThreadProbe probe;
    for (auto _ : state) {
        probe.start();
        QEventLoop loop;
        QTimer::singleShot(115, &loop, &QEventLoop::quit);
        loop.exec();
        probe.stop();
    }
    report(state, probe);
}
BENCHMARK(BM_IdleMainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

// The same plans, made and validated one after another on the calling thread.
void BM_PlansAlone(benchmark::State& state)
{
    const QList<Path>& files = selection();
    QList<RuleAction> actions{RuleAction::byType(), RuleAction::byDate(), RuleAction::toSort()};
    for (const ExtensionChoice& choice : extensionChoices(ConversionFamily::dominant(files)))
        actions.append(choice.action);
    const PlanValidator validator(QDir::homePath());
    int outcomes = 0;
    for (auto _ : state) {
        outcomes = 0;
        const auto validate = [&](const Proposal& proposal) {
            try {
                benchmark::DoNotOptimize(proposal.validated(validator));
            } catch (const PlanRefused&) {
            }
            ++outcomes;
        };
        for (const RuleAction& action : actions) {
            const Proposal proposal = action.propose(
                files, [] { return false; }, &XLSXReader::sheetNames);
            if (action.kind() == RuleAction::Kind::toSort)
                for (const FileOperation& operation : proposal.plan.operations)
                    benchmark::DoNotOptimize(ToSort::activity(operation.source));
            validate(proposal);
        }
        DuplicateFinder::Statuses statuses;
        const auto groups = DuplicateFinder::groups(
            files, [] { return false; }, {}, statuses);
        validate(RemoveDuplicates::propose(files, groups, statuses));
        validate(CleanUp::propose(files, groups, statuses));
    }
    state.counters["outcomes"] = outcomes;
}
BENCHMARK(BM_PlansAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
