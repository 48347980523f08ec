// The workbook reader on 100,000 rows × 10 columns read to CSV text, and the archive reader
// inflating a 100 MB archive, in process. See README.md for the whole-process comparisons.

#include "BenchFiles.h"
#include "execution/spreadsheets/XLSXReader.h"
#include "execution/spreadsheets/ZipArchive.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <limits>

using namespace quorvane;

namespace {

const QString& workbookPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath("classeur.xlsx");
        QFile out(file);
        const QByteArray bytes = bench::makeWorkbook(100'000);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write the workbook");
        return file;
    }();
    return path;
}

// As the conversion step makes it: the sheets' cells, then each sheet's CSV text in pieces.
void workbookToCsvText(benchmark::State& state)
{
    const QString path = workbookPath();
    for (auto _ : state) {
        qsizetype length = 0;
        const XLSXReader::Workbook workbook(path, false);
        for (qsizetype sheet = 0; sheet < workbook.sheetNames().size(); ++sheet) {
            for (const QByteArray& piece : workbook.csvText(sheet, false))
                length += piece.size();
        }
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(workbookToCsvText)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every sheet as a grid of texts, then as CSV text.
void workbookToTables(benchmark::State& state)
{
    const QString path = workbookPath();
    for (auto _ : state) {
        qsizetype length = 0;
        for (const SpreadsheetTable& table : XLSXReader::read(path, false))
            length += table.csvText(false).size();
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(workbookToTables)->Unit(benchmark::kMillisecond)->UseRealTime();

void sheetNames(benchmark::State& state)
{
    const QString path = workbookPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(XLSXReader::sheetNames(path));
}
BENCHMARK(sheetNames)->Unit(benchmark::kMillisecond)->UseRealTime();

void inflateArchive(benchmark::State& state)
{
    static const QByteArray bytes = bench::makeArchive(100'000'000);
    qint64 total = 0;
    for (auto _ : state) {
        const ZipArchive archive(bytes);
        total = 0;
        for (const ZipArchive::Entry& entry : archive.entries())
            total += archive.contents(entry, std::numeric_limits<qint64>::max()).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(inflateArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
