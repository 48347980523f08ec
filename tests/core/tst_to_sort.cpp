/*
 * Checks how files are proposed for the to-sort folder, how a file's latest activity is dated and
 * when that activity becomes stale. Each test that needs files builds its own temporary tree, sets
 * the modification time where it matters and supplies the other dates through fakes or a real
 * bookmark file. The dates are offsets from one fixed UTC moment, so the results do not depend on
 * the clock or the time zone of the machine.
 */
#include "FakeFileStatusReader.h"
#include "FakeRecentlyUsed.h"
#include "TempTree.h"
#include "core/ToSort.h"
#include "platform/RecentlyUsed.h"

#include <QtTest>

using namespace quorvane;
using test::TempTree;

// Lets the optional travel in a QVariant, which the test table needs for its columns; it has to
// come before the first use of the type there.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
const QDateTime base(QDate(2024, 5, 2), QTime(10, 15), Qt::UTC);

// Qt sets a file time only on an open file. ReadWrite leaves the existing content in place, and
// nothing is written afterwards that would move the time again.
void setModified(const QString& path, const QDateTime& date)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(date, QFileDevice::FileModificationTime));
}
} // namespace

class ToSortTest : public QObject
{
    Q_OBJECT
private slots:
    void plan()
    {
        TempTree tree;
        const QString a = tree.file("in/a.txt");
        const QString b = tree.file("in/b.txt");
        // Takes the name b.txt in the target folder, so the proposal has to number the second one
        // as "b (2).txt".
        tree.file(QString("in/À trier/b.txt"), "already there");
        const QString composed = tree.file(QString("x/À trier/c.txt"));
        // The folder name is spelled with A and U+0300, a different byte sequence from the
        // composed one, yet its file counts as already in place.
        const QString decomposed = tree.file(QString("y/A\u0300 trier/d.txt"));
        const QString lower = tree.file(QString("z/à trier/e.txt"));
        const QString folder = tree.folder("in/sub");
        const QString gone = tree.path("in/gone");
        // The link points to a folder but is moved as a link, while the folder itself is skipped.
        const QString link = tree.link("in/link", tree.path("in/sub"));

        QCOMPARE(ToSort::folderName(), QString("À trier"));
        // The input mixes accepted and refused paths: operations and skipped files each keep the
        // order in which their paths appear here.
        const Proposal proposal = ToSort::propose({gone, a, composed, folder, decomposed, b, lower, link});
        // The scope holds the parent folder of each file to be moved, once: a, b and the link
        // share "in". The folders of skipped files, under x and y, add nothing.
        QCOMPARE(proposal.plan.scope, (QList<Path>{tree.path("in"), tree.path(QString("z/à trier"))}));
        QCOMPARE(proposal.plan.operations,
                 (QList<FileOperation>{
                     FileOperation::move(a, tree.path(QString("in/À trier/a.txt"))),
                     FileOperation::move(b, tree.path(QString("in/À trier/b (2).txt"))),
                     // Letter case counts: "à trier" is not the to-sort folder.
                     FileOperation::move(lower, tree.path(QString("z/à trier/À trier/e.txt"))),
                     FileOperation::move(link, tree.path(QString("in/À trier/link"))),
                 }));
        QCOMPARE(proposal.skipped,
                 (QList<SkippedFile>{{gone, SkippedFile::Reason::Kind::missing},
                                     {composed, SkippedFile::Reason::Kind::alreadyInPlace},
                                     {folder, SkippedFile::Reason::Kind::isFolder},
                                     {decomposed, SkippedFile::Reason::Kind::alreadyInPlace}}));
    }

    void activity_data()
    {
        QTest::addColumn<std::optional<qint64>>("addedOffset");    // seconds after base, none when absent
        QTest::addColumn<std::optional<qint64>>("lastUsedOffset"); // seconds after base, none when unknown
        QTest::addColumn<bool>("opened");
        QTest::addColumn<qint64>("expectedOffset");
        // The modification time is base; the arrival is the date added, else the modification time.
        const std::optional<qint64> none;
        QTest::newRow("never opened") << none << none << false << qint64(0);
        QTest::newRow("opened 30 s after arriving")
            << none << std::optional<qint64>(30) << false << qint64(0);
        // The limit itself still belongs to the arrival: 60 seconds is not an opening, 61 seconds
        // is.
        QTest::newRow("opened 60 s after arriving")
            << none << std::optional<qint64>(60) << false << qint64(0);
        QTest::newRow("opened 61 s after arriving")
            << none << std::optional<qint64>(61) << true << qint64(61);
        // A last use earlier than the arrival is ignored, and the arrival date is reported.
        QTest::newRow("opened before arriving") << none << std::optional<qint64>(-3600) << false << qint64(0);
        QTest::newRow("added later than modified")
            << std::optional<qint64>(86400) << none << false << qint64(86400);
        // The minute is counted from the date added, not from the modification: 86430 - 86400 is
        // 30 seconds, so this is no opening although it comes a day after base.
        QTest::newRow("opened soon after being added")
            << std::optional<qint64>(86400) << std::optional<qint64>(86430) << false << qint64(86400);
        QTest::newRow("opened a week after being added")
            << std::optional<qint64>(86400) << std::optional<qint64>(8 * 86400) << true << qint64(8 * 86400);
    }
    void activity()
    {
        QFETCH(std::optional<qint64>, addedOffset);
        QFETCH(std::optional<qint64>, lastUsedOffset);
        QFETCH(bool, opened);
        QFETCH(qint64, expectedOffset);
        TempTree tree;
        // Neither fake is handed to ToSort::activity, so both have to be alive when it is called.
        test::FakeFileStatusReader status;
        test::FakeRecentlyUsed recent;
        const QString file = tree.file("f.pdf");
        setModified(file, base);
        if (addedOffset)
            status.datesAdded.insert(file, base.addSecs(*addedOffset));
        if (lastUsedOffset)
            recent.dates.insert(file, base.addSecs(*lastUsedOffset));
        const auto activity = ToSort::activity(file);
        QVERIFY(activity);
        QCOMPARE(*activity,
                 (ToSort::Activity{opened ? ToSort::Activity::Kind::opened : ToSort::Activity::Kind::arrived,
                                   base.addSecs(expectedOffset)}));
    }

    void activityOfWhatCannotBeRead()
    {
        TempTree tree;
        test::FakeRecentlyUsed recent;
        // A recorded use is not enough: without a file at the path there is no activity.
        recent.dates.insert(tree.path("gone"), base);
        QVERIFY(!ToSort::activity(tree.path("gone")));
    }

    // Through the desktop's own bookmark file, as the application reads it.
    void activityFromTheBookmarkFile()
    {
        TempTree tree;
        const QString file = tree.file(QString("Relevé 1.pdf"));
        setModified(file, base);
        // The encoded form turns the space into %20 and é into %C3%A9, so the lookup has to match
        // a path with its percent-encoded address.
        const QByteArray href = QUrl::fromLocalFile(file).toEncoded();
        const platform::XbelRecentlyUsed store(
            tree.file("recently-used.xbel",
                      "<?xml version=\"1.0\"?><xbel version=\"1.0\"><bookmark href=\"" + href +
                          "\" added=\"2024-05-02T10:15:00Z\" modified=\"2024-05-09T08:00:00Z\"/></xbel>"));
        // The store is a local installed by address, so it has to be uninstalled before the method
        // returns. The checks wait until after that, because a failing one returns at once and
        // would leave the address of a dead object behind.
        platform::RecentlyUsed::install(&store);
        const auto activity = ToSort::activity(file);
        platform::RecentlyUsed::install(nullptr);
        QCOMPARE(store.state(), platform::XbelRecentlyUsed::State::loaded);
        // The bookmark's modified time is taken as the last use; it lies almost seven days after
        // the arrival at base, well past the minute.
        QCOMPARE(activity, (ToSort::Activity{ToSort::Activity::Kind::opened,
                                             QDateTime(QDate(2024, 5, 9), QTime(8, 0), Qt::UTC)}));
    }

    void staleness_data()
    {
        QTest::addColumn<qint64>("ageMilliseconds");
        QTest::addColumn<bool>("stale");
        // 30 × 86400 is 2592000 seconds; an age equal to the limit is not yet stale.
        QTest::newRow("exactly 30 days") << qint64(2592000) * 1000 << false;
        // Rounding the age down to whole seconds or days would give exactly 30 days and miss this
        // case.
        QTest::newRow("a millisecond more") << qint64(2592000) * 1000 + 1 << true;
        QTest::newRow("a second more") << qint64(2592001) * 1000 << true;
        QTest::newRow("yesterday") << qint64(86400) * 1000 << false;
        // An activity dated after the moment of the check has a negative age and is not stale.
        QTest::newRow("in the future") << qint64(-40) * 86400 * 1000 << false;
    }
    void staleness()
    {
        QFETCH(qint64, ageMilliseconds);
        QFETCH(bool, stale);
        const ToSort::Activity activity{ToSort::Activity::Kind::arrived, base};
        QCOMPARE(activity.isStale(base.addMSecs(ageMilliseconds)), stale);
        QCOMPARE(ToSort::staleAfterDays, 30);
    }
};

QTEST_GUILESS_MAIN(ToSortTest)
#include "tst_to_sort.moc"
