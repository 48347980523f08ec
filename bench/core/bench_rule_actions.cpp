// Every rule action planned over one folder of 10,000 files (see README.md).
//
//   bench_rule_actions [benchmark flags]        Google Benchmark over $QUORVANE_ACTIONS_FOLDER
//                                               (default /tmp/quorvane-actions-folder, made when missing)
//   bench_rule_actions --make-folder FOLDER     writes the folder
//   bench_rule_actions --propose ACTION FOLDER  lists the folder and plans one action, for timing
//                                               as a whole process beside find

#include "RuleActionCases.h"
#include "core/FolderContents.h"
#include "core/RuleAction.h"
#include "execution/spreadsheets/XLSXReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

using namespace quorvane;
using bench::benchmarkedActions;
using bench::NamedAction;

namespace {

constexpr int fileCount = 10000;

QString defaultFolder()
{
    const QString folder = qEnvironmentVariable("QUORVANE_ACTIONS_FOLDER");
    return folder.isEmpty() ? QStringLiteral("/tmp/quorvane-actions-folder") : folder;
}

void write(const QString& path, const QByteArray& bytes, QRandomGenerator& random)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    file.close();
    // Modification times spread over the last 800 days.
    const qint64 when = QDateTime::currentSecsSinceEpoch() - qint64(random.bounded(800 * 86400));
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

QByteArray randomBytes(QRandomGenerator& random, int size)
{
    QList<quint32> words((size + 3) / 4);
    random.fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.constData()), size);
}

QByteArray image(QRandomGenerator& random, int width, int height, const char* format)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor::fromRgb(random.generate()));
    QPainter(&picture).fillRect(width / 4, height / 4, width / 2, height / 2,
                                QColor::fromRgb(random.generate()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// Photos, screenshots, invoices and other documents, videos, workbooks, sound, archives, installers,
// copies of some of them and assorted files, in one flat folder.
void makeFolder(const QString& folder)
{
    QDir().mkpath(folder);
    QRandomGenerator random(20240521);
    QList<QPair<QString, QByteArray>> made;
    const auto add = [&](const QString& name, const QByteArray& bytes) {
        write(folder + QLatin1Char('/') + name, bytes, random);
        made.append({name, bytes});
    };
    for (int i = 0; i < 1500; ++i)
        add(QString::asprintf("IMG_%04d.png", i),
            image(random, 64 + int(random.bounded(200)), 48 + int(random.bounded(150)), "PNG"));
    for (int i = 0; i < 20; ++i)
        add(QString::asprintf("Panorama %02d.png", i), image(random, 4000, 1500, "PNG"));
    for (int i = 0; i < 1500; ++i)
        add(QString::asprintf("DSC_%04d.jpg", i),
            image(random, 64 + int(random.bounded(200)), 48 + int(random.bounded(150)), "JPG"));
    for (int i = 0; i < 300; ++i)
        add(QString::fromUtf8("Capture d’écran 2024-05-%1 à 10.%2.%3.png")
                .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                .arg(i / 60, 2, 10, QLatin1Char('0'))
                .arg(i % 60, 2, 10, QLatin1Char('0')),
            image(random, 320, 200, "PNG"));
    const QByteArray pdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                           "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
    for (int i = 0; i < 1500; ++i)
        add(QString::asprintf("Facture %04d.pdf", i),
            pdf + randomBytes(random, 2000 + int(random.bounded(30000))));
    const char* documentExtensions[] = {"docx", "odt", "txt", "rtf", "doc"};
    for (int i = 0; i < 900; ++i)
        add(QString::asprintf("Rapport %03d.%s", i, documentExtensions[i % 5]),
            randomBytes(random, 1000 + int(random.bounded(20000))));
    const char* videoExtensions[] = {"mp4", "mov", "mkv"};
    for (int i = 0; i < 700; ++i)
        add(QString::asprintf("Vacances %03d.%s", i, videoExtensions[i % 3]),
            randomBytes(random, 5000 + int(random.bounded(60000))));
    QFile workbookFile(QStringLiteral(QUORVANE_WORKBOOK));
    if (!workbookFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", QUORVANE_WORKBOOK);
        std::exit(1);
    }
    const QByteArray workbook = workbookFile.readAll();
    for (int i = 0; i < 500; ++i)
        add(QString::asprintf("Budget %03d.xlsx", i), workbook);
    const char* audioExtensions[] = {"mp3", "m4a", "flac"};
    for (int i = 0; i < 400; ++i)
        add(QString::asprintf("Morceau %03d.%s", i, audioExtensions[i % 3]),
            randomBytes(random, 5000 + int(random.bounded(30000))));
    const char* archiveExtensions[] = {"zip", "tar.gz", "7z"};
    for (int i = 0; i < 400; ++i)
        add(QString::asprintf("Sauvegarde %03d.%s", i, archiveExtensions[i % 3]),
            randomBytes(random, 2000 + int(random.bounded(20000))));
    const char* installerExtensions[] = {"dmg", "deb", "AppImage", "rpm", "flatpakref"};
    for (int i = 0; i < 200; ++i)
        add(QString::asprintf("Installeur %03d.%s", i, installerExtensions[i % 5]),
            randomBytes(random, 5000 + int(random.bounded(30000))));
    // Copies of files already there, with their own names.
    const qsizetype originals = made.size();
    for (int i = 0; i < 500; ++i) {
        const auto& [name, bytes] = made.at(qsizetype(random.bounded(quint32(originals))));
        add(QStringLiteral("copie %1 de %2").arg(i).arg(name), bytes);
    }
    for (int i = 0; made.size() < fileCount; ++i)
        add(QString::asprintf("note-%04d.log", i), randomBytes(random, 200 + int(random.bounded(8000))));
}

const QList<Path>& folderFiles()
{
    static const QList<Path> files = [] {
        const QString folder = defaultFolder();
        if (!QFileInfo::exists(folder))
            makeFolder(folder);
        return folderContents(folder);
    }();
    return files;
}

const DuplicateFinder::IsCancelled never = [] { return false; };

void BM_FolderContents(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(folderContents(defaultFolder()));
    state.counters["files"] = double(folderFiles().size());
}
BENCHMARK(BM_FolderContents)->Unit(benchmark::kMillisecond);

void BM_Propose(benchmark::State& state, const RuleAction& action)
{
    Proposal proposal;
    for (auto _ : state)
        benchmark::DoNotOptimize(proposal = action.propose(folderFiles(), never, &XLSXReader::sheetNames));
    state.counters["operations"] = double(proposal.plan.operations.size());
    state.counters["skipped"] = double(proposal.skipped.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--make-folder") == 0) {
        makeFolder(QFile::decodeName(argv[2]));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--propose") == 0)
        return bench::proposeInFolder(argv[2], QFile::decodeName(argv[3]));
    folderFiles();
    for (const NamedAction& named : benchmarkedActions(defaultFolder()))
        benchmark::RegisterBenchmark((std::string("BM_Propose/") + named.name).c_str(), BM_Propose,
                                     named.action)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
