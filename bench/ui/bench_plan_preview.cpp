// What the main thread pays to show a plan of 1000 operations in the preview (see README.md).
//
//   bench_plan_preview [benchmark flags]
//
// The plans come from the rule actions over one folder of 1000 real files (written in a temporary
// folder at start), so the file statuses read are real ones.

#include "core/RuleAction.h"
#include "ui/preview/PlanPreviewContent.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/preview/PlanPreviewView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

constexpr int fileCount = 1000;

struct Fixture
{
    QTemporaryDir folder;
    QList<Path> files;
    Proposal byType;
    Proposal mixed;

    Fixture()
    {
        const QStringList extensions{"pdf", "png", "jpg", "mp4", "zip", "deb", "docx", "mp3", "txt", "heic"};
        for (int i = 0; i < fileCount; ++i) {
            const QString path =
                folder.path() + QString("/fichier %1.%2").arg(i).arg(extensions.at(i % extensions.size()));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(64 + i, 'x')) < 0)
                std::abort();
            file.close();
            files.append(path);
        }
        const auto never = [] { return false; };
        const auto sheets = [](const Path&) { return QStringList{}; };
        byType = RuleAction::byType().propose(files, never, sheets);
        if (byType.plan.operations.size() != fileCount)
            std::abort();
        // Every kind of operation over about 100 groups: moves into 50 folders, renames in place,
        // conversions into 50 folders, and the trash.
        mixed.plan.scope = {folder.path()};
        for (int i = 0; i < fileCount; ++i) {
            const Path& file = files.at(i);
            const QString name = QString("nouveau %1.txt").arg(i);
            switch (i % 4) {
            case 0:
                mixed.plan.operations.append(
                    FileOperation::move(file, folder.path() + QString("/Rangé/Dossier %1/").arg(i % 50) +
                                                  QFileInfo(file).fileName()));
                break;
            case 1:
                mixed.plan.operations.append(FileOperation::rename(file, folder.path() + "/" + name));
                break;
            case 2:
                mixed.plan.operations.append(
                    FileOperation::convert(file, folder.path() + QString("/Copies %1/").arg(i % 50) + name));
                break;
            default:
                mixed.plan.operations.append(FileOperation::trash(file));
            }
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

const Proposal& proposal(int which)
{
    return which == 0 ? fixture().byType : fixture().mixed;
}

PlanPreviewContent build(const Proposal& p, PlanPreviewContent::FileReads reads)
{
    return PlanPreviewContent("Par catégorie", std::nullopt, p, fileCount,
                              EmptyMessage{"Déjà rangé.", "", {}}, {}, false, reads);
}

void setLabel(benchmark::State& state)
{
    const auto& content = build(proposal(int(state.range(0))), PlanPreviewContent::FileReads::later);
    state.SetLabel(QString("%1, %2 groups")
                       .arg(state.range(0) == 0 ? "byType" : "mixed")
                       .arg(content.groups.size())
                       .toStdString());
}

// As shipped: the content without file statuses (they are read on a worker), then the model.
void BM_ContentAndModel(benchmark::State& state)
{
    const Proposal& p = proposal(int(state.range(0)));
    for (auto _ : state) {
        PlanPreviewModel model(build(p, PlanPreviewContent::FileReads::later));
        benchmark::DoNotOptimize(model.operationCount());
    }
    setLabel(state);
}

// The same with the cloud and volume tests read on the main thread while the content is built.
void BM_ContentWithStatusesAndModel(benchmark::State& state)
{
    const Proposal& p = proposal(int(state.range(0)));
    for (auto _ : state) {
        PlanPreviewModel model(build(p, PlanPreviewContent::FileReads::now));
        benchmark::DoNotOptimize(model.operationCount());
    }
    setLabel(state);
}

// What the worker thread reads: every operation's cloud download and volume test.
void BM_FileFacts(benchmark::State& state)
{
    const Proposal& p = proposal(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlanPreviewContent::readFileFacts(p.plan));
    setLabel(state);
}

// The footer sentence and the visible lines, computed afresh on every redraw.
void BM_SummaryAndVisibleItems(benchmark::State& state)
{
    PlanPreviewModel model(build(proposal(int(state.range(0))), PlanPreviewContent::FileReads::later));
    for (const auto& group : model.content().groups)
        model.setCollapsed(PlanPreviewItem::group(group.id), false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.summary());
        benchmark::DoNotOptimize(model.visibleItems());
    }
    setLabel(state);
}

// The panel built and laid out for the model (offscreen), every group open.
void BM_ViewFirstLayout(benchmark::State& state)
{
    PlanPreviewModel model(build(proposal(int(state.range(0))), PlanPreviewContent::FileReads::later));
    for (const auto& group : model.content().groups)
        model.setCollapsed(PlanPreviewItem::group(group.id), false);
    for (auto _ : state) {
        PlanPreviewView view(model);
        view.adjustSize();
        benchmark::DoNotOptimize(view.height());
    }
    setLabel(state);
}

} // namespace

BENCHMARK(BM_ContentAndModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContentWithStatusesAndModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileFacts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryAndVisibleItems)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFirstLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
