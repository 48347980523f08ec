// What the main thread pays to show 1,000 search results in the results window (see README.md).
//
//   bench_search_results [runs]
//
// The files are real: 1,100 empty files in 40 folders of a temporary folder, dated, so that the
// lines read real modification dates. Each step is timed `runs` times (50 by default) with a
// monotonic clock; the median and the worst run are printed in milliseconds.

#include "core/Paths.h"
#include "ui/search/SearchResultsList.h"
#include "ui/search/SearchResultsModel.h"
#include "ui/search/SearchResultsView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quorvane;
using Clock = std::chrono::steady_clock;

namespace {

// Files go round the folders by index, so any 1,000 consecutive files put exactly 25 in each. The
// first query and the corrected one therefore show folders of equal size.
constexpr int folderCount = 40;

// Opens the protected parts the benchmark drives.
class BenchView final : public SearchResultsView
{
public:
    using SearchResultsView::list;
    using SearchResultsView::refreshNow;
    using SearchResultsView::SearchResultsView;
};

// The real files behind the results. The temporary folder is deleted with this object, so it has
// to outlive the models and views that read dates from it.
struct Files
{
    QTemporaryDir home;
    QStringList all;

    explicit Files(int count)
    {
        // Read once, so that the files' dates differ by whole days however long the writing takes.
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < count; ++i) {
            const QString folder = home.path() + QString("/Archives/Fournisseur %1").arg(i % folderCount);
            QDir().mkpath(folder);
            // One file in three found by its text only.
            const QString name =
                i % 3 == 0 ? QString("relevé %1.pdf").arg(i) : QString("facture %1.pdf").arg(i);
            QFile file(folder + "/" + name);
            // The date can only be set while the file is open. The dates run from now back to 89
            // days ago and then start over: file 90 is dated like file 0.
            if (!file.open(QIODevice::WriteOnly) ||
                !file.setFileTime(now.addDays(-(i % 90)), QFileDevice::FileModificationTime))
                std::abort();
            all.append(file.fileName());
        }
    }
};

FoundFiles found(const QStringList& files)
{
    return FoundFiles("facture", files, "Fichiers trouvés", true, {"facture"});
}

QList<SearchResultsAction> actions()
{
    QList<SearchResultsAction> list;
    const char* labels[] = {"Par type", "Par date", "À trier", "Doublons", "Nettoyer", "Renommer"};
    for (int i = 0; i < 6; ++i) {
        RosacePetal petal;
        petal.label = labels[i];
        petal.symbol = "folder";
        petal.isEnabled = true;
        list.append({i, petal});
    }
    return list;
}

// What the next turn of the event loop does is paid too: the view's refresh, the layout and
// polish requests of the lines it built, the deletion of those it retired.
void settle(BenchView& view)
{
    // The order matters: the refresh builds and retires lines, then processEvents handles the
    // events that this posted. It leaves deferred deletions in the queue, so these are sent by
    // hand; otherwise retired lines would pile up from run to run.
    view.refreshNow();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Calls `prepare` before each run, outside the timing, then times `step` alone. `runs` must be at
// least 1, since the median and the worst are read from the list without a check for an empty one.
void report(const char* name, int runs, const std::function<void()>& prepare,
            const std::function<void()>& step)
{
    std::vector<double> ms;
    ms.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = Clock::now();
        step();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // Sorted, the worst run is last and the median is at half the size: of 50 runs, index 25, the
    // higher of the two middle ones.
    std::sort(ms.begin(), ms.end());
    std::printf("%-62s median %7.3f ms   worst %7.3f ms   (%d runs)\n", name, ms[ms.size() / 2], ms.back(),
                runs);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is built, which is when Qt picks its platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which the lower bound turns into a single run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    Files files(1100);
    // The first result: 1,000 files. The corrected query keeps 900 of them and brings 100 more.
    const QStringList first = files.all.mid(0, 1000);
    const QStringList corrected = files.all.mid(100, 1000);
    QStringList reranked = first;
    std::reverse(reranked.begin(), reranked.end());
    const Path home = files.home.path();

    // Declared before the view, so destroyed after it, as the view is built on this model.
    std::unique_ptr<SearchResultsModel> model;
    std::unique_ptr<BenchView> view;
    const auto open = [&](bool expanded) {
        // The old view goes before the model it was built on is replaced.
        view.reset();
        model = std::make_unique<SearchResultsModel>(found(first), ActGroup::all, actions(), home);
        // Folders are opened before the view exists, so its first build already counts their
        // lines.
        if (expanded)
            for (const auto& folder : model->folders())
                model->setCollapsed(folder.url, false);
        view = std::make_unique<BenchView>(*model);
        view->resize(view->sizeHint());
        view->show();
        settle(*view);
    };

    report(
        "model built over 1,000 results", runs, [] {},
        [&] { SearchResultsModel built(found(first), ActGroup::all, actions(), home); });
    // The old view is deleted untimed, but from the second run on the step also pays for deleting
    // the model it replaces.
    report(
        "model and view opened over 1,000 results (folded)", runs, [&] { view.reset(); },
        [&] {
            model = std::make_unique<SearchResultsModel>(found(first), ActGroup::all, actions(), home);
            view = std::make_unique<BenchView>(*model);
            view->resize(view->sizeHint());
            view->show();
            settle(*view);
        });
    // Nothing is settled here, so the time is that of the update call alone.
    report(
        "model alone: update to a corrected query, every folder open", runs,
        [&] {
            model = std::make_unique<SearchResultsModel>(found(first), ActGroup::all, actions(), home);
            for (const auto& folder : model->folders())
                model->setCollapsed(folder.url, false);
        },
        [&] { model->update(found(corrected)); });
    // Each step below changes the model, so every run starts from a freshly opened one; a second
    // update to the same files would have nothing left to change.
    for (const bool expanded : {false, true}) {
        const char* how = expanded ? "every folder open" : "folded";
        report(
            qPrintable(QString("update to a corrected query, 1,000 results (%1)").arg(how)), runs,
            [&] { open(expanded); },
            [&] {
                model->update(found(corrected));
                settle(*view);
            });
        report(
            qPrintable(QString("update to the same files re-ranked (%1)").arg(how)), runs,
            [&] { open(expanded); },
            [&] {
                model->update(found(reranked));
                settle(*view);
            });
        report(
            qPrintable(QString("filter chip: found in the text (%1)").arg(how)), runs,
            [&] { open(expanded); },
            [&] {
                model->setFilter(ActGroup::inText);
                settle(*view);
            });
        // The focus is moved and settled beforehand, which leaves only the toggle and its redraw
        // in the timing.
        report(
            qPrintable(QString("Space on the focused line (%1)").arg(how)), runs,
            [&] {
                open(expanded);
                model->moveFocus(1);
                settle(*view);
            },
            [&] {
                model->toggleFocused();
                settle(*view);
            });
    }
    // Fifteen moves are made untimed and the sixteenth is timed. The name holds only while those
    // fifteen reach the last line visible at the height sizeHint gives.
    report(
        "Down to the line below the visible part, every folder open", runs,
        [&] {
            open(true);
            for (int i = 0; i < 15; ++i)
                model->moveFocus(1);
            settle(*view);
        },
        [&] {
            model->moveFocus(1);
            settle(*view);
        });
    // Opened once for all the runs, since painting leaves the model as it is; the line counts
    // printed at the end come from this same view.
    open(true);
    QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
    report(
        "one frame of the window painted, every folder open", runs, [] {},
        [&] {
            QPainter painter(&frame);
            view->render(&painter);
        });
    std::printf("lines built with every folder open: %lld of %lld\n", qint64(view->list()->builtLineCount()),
                qint64(model->visibleItems().size()));
    return 0;
}
