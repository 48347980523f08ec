#include "FakeFileStatusReader.h"
#include "TempTree.h"
#include "core/SortByDate.h"

#include <QtTest>
#include <ctime>

using namespace quorvane;
using test::TempTree;

namespace {
qint64 localSeconds(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toSecsSinceEpoch();
}
} // namespace

class SortByDateTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The test registrations set TZ west and east of UTC; a run by hand gets a zone west of it.
        if (qEnvironmentVariableIsEmpty("TZ")) {
            qputenv("TZ", "<-08>8");
            tzset();
        }
    }

    void folderNames_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<int>("offsetSeconds");
        QTest::addColumn<QString>("expected");
        const QDateTime newYearUtc(QDate(2024, 1, 1), QTime(7, 30), Qt::UTC);
        QTest::newRow("still December west of UTC") << newYearUtc << -8 * 3600 << "2023-12";
        QTest::newRow("January in UTC") << newYearUtc << 0 << "2024-01";
        QTest::newRow("already February east of UTC")
            << QDateTime(QDate(2024, 1, 31), QTime(12, 0), Qt::UTC) << 13 * 3600 << "2024-02";
        QTest::newRow("short year padded")
            << QDateTime(QDate(9, 3, 1), QTime(12, 0), Qt::UTC) << 0 << "0009-03";
        QTest::newRow("no date") << QDateTime() << 0 << "0000-00";
    }
    void folderNames()
    {
        QFETCH(QDateTime, date);
        QFETCH(int, offsetSeconds);
        QFETCH(QString, expected);
        const SortByDate sorter(
            SortByDate::Calendar{QCalendar(QCalendar::System::Gregorian), QTimeZone(offsetSeconds)});
        QCOMPARE(sorter.folderName(date), expected);
    }

    // Runs under the TZ that the test registration sets (one zone west of UTC, one east).
    void localCalendarOfTheSystem()
    {
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY2(now.offsetFromUtc() != 0, "the test is meant to run in a time zone other than UTC");
        QCOMPARE(SortByDate().calendar.timeZone.offsetFromUtc(now), now.offsetFromUtc());

        TempTree tree;
        test::FakeFileStatusReader status;
        const QString late = tree.file("in/late.txt");
        const QString early = tree.file("in/early.txt");
        status.birthSeconds.insert(late, localSeconds(2023, 12, 31, 23, 30));
        status.birthSeconds.insert(early, localSeconds(2024, 1, 1, 0, 30));
        // One of the two moments lies in the other year in UTC.
        const auto utcYear = [](qint64 s) { return QDateTime::fromSecsSinceEpoch(s, Qt::UTC).date().year(); };
        QVERIFY(utcYear(status.birthSeconds[late]) == 2024 || utcYear(status.birthSeconds[early]) == 2023);

        const Proposal proposal = SortByDate().propose({late, early});
        QCOMPARE(proposal.plan.operations,
                 (QList<FileOperation>{FileOperation::move(late, tree.path("in/2023-12/late.txt")),
                                       FileOperation::move(early, tree.path("in/2024-01/early.txt"))}));
    }

    // The month of each file in a zone whose offset changes: on both sides of its summer time, at
    // a change itself, long before its first change, in any order of the files.
    void planFollowsTheZoneOffsets()
    {
        const QTimeZone paris("Europe/Paris");
        QVERIFY(paris.isValid());
        const SortByDate sorter(SortByDate::Calendar{QCalendar(QCalendar::System::Gregorian), paris});
        const auto utc = [](int year, int month, int day, int hour, int minute) {
            return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
        };
        const QList<std::pair<qint64, QString>> births{
            {utc(2024, 3, 31, 1, 0), "2024-03"},   // the change to summer time itself
            {utc(2024, 1, 31, 22, 30), "2024-01"}, // 23:30 in winter time, 00:30 in summer time
            {utc(2024, 3, 15, 12, 0), "2024-03"},
            {utc(2024, 3, 31, 22, 30), "2024-04"},
            {utc(2024, 3, 31, 0, 59), "2024-03"},
            {utc(2024, 10, 31, 22, 30), "2024-10"}, // 23:30 in winter time, 00:30 in summer time
            {utc(2024, 2, 29, 23, 30), "2024-03"},
            {utc(2024, 4, 30, 22, 30), "2024-05"},
            {utc(1850, 12, 31, 23, 55),
             sorter.folderName(QDateTime(QDate(1850, 12, 31), QTime(23, 55), Qt::UTC))},
        };
        TempTree tree;
        test::FakeFileStatusReader status;
        QList<Path> files;
        QList<FileOperation> expected;
        for (const auto& [seconds, month] : births) {
            const QString file = tree.file(QString("in/%1.txt").arg(files.size()));
            status.birthSeconds.insert(file, seconds);
            QCOMPARE(sorter.folderName(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)), month);
            files.append(file);
            expected.append(FileOperation::move(
                file, tree.path(QString("in/%1/%2.txt").arg(month).arg(files.size() - 1))));
        }
        QCOMPARE(sorter.propose(files).plan.operations, expected);
    }

    void plan()
    {
        TempTree tree;
        test::FakeFileStatusReader status;
        const qint64 march = localSeconds(2024, 3, 10, 12, 0);
        const QString placed = tree.file("a/2024-03/placed.txt");
        const QString elsewhere = tree.file("a/2024-04/moved.txt");
        const QString first = tree.file("b/one.txt");
        const QString second = tree.file("b/two.txt");
        tree.file("b/2024-03/one.txt", "already there");
        const QString link = tree.link("b/link", tree.path("a"));
        const QString folder = tree.folder("b/folder");
        const QString gone = tree.path("b/gone");
        for (const QString& file : {placed, elsewhere, first, second, link})
            status.birthSeconds.insert(file, march);

        const Proposal proposal =
            SortByDate().propose({gone, placed, elsewhere, folder, first, second, link});
        QCOMPARE(proposal.plan.scope, (QList<Path>{tree.path("a/2024-04"), tree.path("b")}));
        QCOMPARE(proposal.plan.operations,
                 (QList<FileOperation>{
                     FileOperation::move(elsewhere, tree.path("a/2024-04/2024-03/moved.txt")),
                     FileOperation::move(first, tree.path("b/2024-03/one (2).txt")),
                     FileOperation::move(second, tree.path("b/2024-03/two.txt")),
                     FileOperation::move(link, tree.path("b/2024-03/link")),
                 }));
        QCOMPARE(proposal.skipped, (QList<SkippedFile>{{gone, SkippedFile::Reason::Kind::missing},
                                                       {placed, SkippedFile::Reason::Kind::alreadyInPlace},
                                                       {folder, SkippedFile::Reason::Kind::isFolder}}));
    }
};

QTEST_GUILESS_MAIN(SortByDateTest)
#include "tst_sort_by_date.moc"
