#include "OptionalPrinting.h"
#include "ui/mainwindow/AbbreviatedFolderPath.h"
#include "ui/mainwindow/HistoryPeriod.h"
#include "ui/mainwindow/HistoryRow.h"
#include "ui/mainwindow/MainTab.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>
#include <ctime>

using namespace quorvane;

using Status = HistoryRow::Status;
Q_DECLARE_METATYPE(HistoryPeriod)
Q_DECLARE_METATYPE(std::optional<Status>)
Q_DECLARE_METATYPE(Status)
Q_DECLARE_METATYPE(std::optional<UndoAvailability>)

namespace {

// A local time in the process's zone, which the test sets to Paris.
QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::systemTimeZone());
}

QString statusText(const Status& status)
{
    return QStringLiteral("%1 %2 [%3]").arg(int(status.kind)).arg(status.count).arg(status.names.join(u','));
}

} // namespace

namespace quorvane {
char* toString(const HistoryRow::Status& status)
{
    return qstrdup(qPrintable(statusText(status)));
}
} // namespace quorvane

class TestHistoryRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Paris changes to summer time on 29 March 2026 at 02:00 and back on 25 October at 03:00.
        qputenv("TZ", "Europe/Paris");
        tzset();
        QCOMPARE(QTimeZone::systemTimeZone().offsetFromUtc(local(2026, 6, 1, 12, 0)), 7200);
    }

    void tabs()
    {
        QCOMPARE(allMainTabs(), (QList<MainTab>{MainTab::history, MainTab::actions, MainTab::general}));
        for (const MainTab tab : allMainTabs())
            QCOMPARE(mainTabFromRawValue(rawValue(tab)), tab);
        QCOMPARE(rawValue(MainTab::general), QStringLiteral("general"));
        QCOMPARE(mainTabFromRawValue(QStringLiteral("History")), std::nullopt);
        QCOMPARE(mainTabFromRawValue(QString()), std::nullopt);
        QCOMPARE(title(MainTab::general), QStringLiteral("Général"));
    }

    void periods_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<HistoryPeriod>("expected");
        const QDateTime noon = local(2026, 6, 10, 12, 0);
        QTest::newRow("00:05 today seen at 23:55")
            << local(2026, 6, 10, 0, 5) << local(2026, 6, 10, 23, 55) << HistoryPeriod::today;
        QTest::newRow("23:55 yesterday seen at 00:05")
            << local(2026, 6, 9, 23, 55) << local(2026, 6, 10, 0, 5) << HistoryPeriod::yesterday;
        QTest::newRow("00:01 yesterday seen at 23:59")
            << local(2026, 6, 9, 0, 1) << local(2026, 6, 10, 23, 59) << HistoryPeriod::yesterday;
        // Both instants fall on the same UTC day; only the local dates tell them apart.
        QTest::newRow("yesterday in Paris, today in UTC")
            << local(2026, 6, 9, 23, 30) << local(2026, 6, 10, 0, 30) << HistoryPeriod::yesterday;
        QTest::newRow("2 days") << noon.addDays(-2) << noon << HistoryPeriod::lastWeek;
        QTest::newRow("7 days") << noon.addDays(-7) << noon << HistoryPeriod::lastWeek;
        QTest::newRow("8 days") << noon.addDays(-8) << noon << HistoryPeriod::lastMonth;
        QTest::newRow("30 days") << noon.addDays(-30) << noon << HistoryPeriod::lastMonth;
        QTest::newRow("31 days") << noon.addDays(-31) << noon << HistoryPeriod::older;
        QTest::newRow("clock set back: a start after now") << noon.addDays(1) << noon << HistoryPeriod::today;
        // The night of 29 March lasts 23 hours: 22 h 40 min separate these, yet they are a day apart.
        QTest::newRow("across the spring change")
            << local(2026, 3, 29, 0, 30) << local(2026, 3, 30, 0, 10) << HistoryPeriod::yesterday;
        // The night of 25 October lasts 25 hours: 24 h 30 min, still a single day.
        QTest::newRow("across the autumn change")
            << local(2026, 10, 24, 23, 50) << local(2026, 10, 25, 23, 20) << HistoryPeriod::yesterday;
        QTest::newRow("a week back across the spring change")
            << local(2026, 3, 25, 0, 30) << local(2026, 4, 1, 23, 50) << HistoryPeriod::lastWeek;
        QTest::newRow("8 days back across the spring change, 7 days and 22 h 50 min")
            << local(2026, 3, 24, 23, 50) << local(2026, 4, 1, 23, 40) << HistoryPeriod::lastMonth;
    }
    void periods()
    {
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, now);
        QFETCH(HistoryPeriod, expected);
        QCOMPARE(historyPeriod(date.toUTC(), now.toUTC()), expected);
    }

    void periodValues()
    {
        QCOMPARE(historyPeriodFromRawValue(2), HistoryPeriod::lastWeek);
        QVERIFY(!historyPeriodFromRawValue(5));
        QVERIFY(!historyPeriodFromRawValue(-1));
        QList<HistoryPeriod> periods{HistoryPeriod::older, HistoryPeriod::today, HistoryPeriod::lastWeek};
        std::sort(periods.begin(), periods.end());
        QCOMPARE(periods,
                 (QList<HistoryPeriod>{HistoryPeriod::today, HistoryPeriod::lastWeek, HistoryPeriod::older}));
        QCOMPARE(title(HistoryPeriod::today), QStringLiteral("Aujourd'hui"));
        QCOMPARE(title(HistoryPeriod::lastMonth), QStringLiteral("30 derniers jours"));
    }

    // The status of a row rebuilt at a reload, from the journal and the row shown before.
    void carriedStatus_data()
    {
        QTest::addColumn<bool>("undone");
        QTest::addColumn<std::optional<Status>>("previous");
        QTest::addColumn<bool>("isUndoing");
        QTest::addColumn<Status>("expected");
        const QStringList one{QStringLiteral("a.pdf")};
        QTest::newRow("new run") << false << std::optional<Status>() << false << Status::checking();
        QTest::newRow("new run, undone in the journal")
            << true << std::optional<Status>() << false << Status::undone();
        QTest::newRow("undone wins over what was shown")
            << true << std::optional(Status::undoable()) << false << Status::undone();
        QTest::newRow("undone wins over undoing")
            << true << std::optional(Status::undoing()) << true << Status::undone();
        QTest::newRow("blocked kept")
            << false << std::optional(Status::blocked(3)) << false << Status::blocked(3);
        QTest::newRow("modified kept with its name")
            << false << std::optional(Status::modified(one)) << false << Status::modified(one);
        QTest::newRow("undoing while the undo runs")
            << false << std::optional(Status::undoing()) << true << Status::undoing();
        QTest::newRow("undoing after the undo ended without undo date")
            << false << std::optional(Status::undoing()) << false << Status::checking();
        QTest::newRow("undoable kept")
            << false << std::optional(Status::undoable()) << true << Status::undoable();
        QTest::newRow("checking kept")
            << false << std::optional(Status::checking()) << false << Status::checking();
    }
    void carriedStatus()
    {
        QFETCH(bool, undone);
        QFETCH(std::optional<Status>, previous);
        QFETCH(bool, isUndoing);
        QFETCH(Status, expected);
        const QDateTime now = local(2026, 6, 10, 12, 0).toUTC();
        RunSummary summary{
            7, now.addSecs(-60), undone ? std::optional(now) : std::nullopt, QStringLiteral("Par type"), 2,
            0};
        QHash<std::int64_t, HistoryRow> before;
        if (previous) {
            HistoryRow row;
            row.id = 7;
            row.status = *previous;
            row.items = QList<HistoryRow::Item>{{QStringLiteral("a.pdf"), QStringLiteral("~"), std::nullopt}};
            before.insert(7, row);
            // Another run's row passes nothing on.
            HistoryRow other = row;
            other.id = 8;
            other.status = Status::blocked(1);
            before.insert(8, other);
        }
        const HistoryRow row =
            makeHistoryRow(summary, before, {isUndoing, {}, now, QTimeZone::systemTimeZone()});
        QCOMPARE(row.status, expected);
        // Files once read survive a reload.
        QCOMPARE(row.items.has_value(), previous.has_value());
    }

    void rowTexts_data()
    {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("trashed");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<QString>("expectedSymbol");
        QTest::addColumn<QString>("expectedSummary");
        QTest::newRow("no title") << std::optional<QString>() << 1 << 0 << QStringLiteral("Rangement")
                                  << QStringLiteral("tray") << QStringLiteral("1 élément");
        QTest::newRow("a built-in action")
            << std::optional(QStringLiteral("Par type")) << 3 << 1 << QStringLiteral("Par type")
            << QStringLiteral("square.grid.2x2") << QStringLiteral("3 éléments · 1 à la corbeille");
        QTest::newRow("only trashed")
            << std::optional(QStringLiteral("Nettoyer")) << 0 << 3 << QStringLiteral("Nettoyer")
            << QStringLiteral("tray") << QStringLiteral("3 à la corbeille");
    }
    void rowTexts()
    {
        QFETCH(std::optional<QString>, title);
        QFETCH(int, moved);
        QFETCH(int, trashed);
        const QDateTime now = local(2026, 6, 10, 12, 0).toUTC();
        const RunSummary summary{42, local(2026, 6, 9, 23, 59).toUTC(), std::nullopt, title, moved, trashed};
        HistoryRowContext context;
        context.symbolFor = [](const std::optional<QString>& runTitle) {
            return runTitle == QStringLiteral("Par type") ? QStringLiteral("square.grid.2x2")
                                                          : QStringLiteral("tray");
        };
        context.now = now;
        const HistoryRow row = makeHistoryRow(summary, {}, context);
        QCOMPARE(row.id, 42);
        QTEST(row.title, "expectedTitle");
        QTEST(row.symbol, "expectedSymbol");
        QTEST(row.summary, "expectedSummary");
        QCOMPARE(row.date, QStringLiteral("Hier, 23:59"));
        QCOMPARE(row.period, HistoryPeriod::yesterday);
        QCOMPARE(row.items, std::nullopt);
    }

    void availability_data()
    {
        QTest::addColumn<Status>("before");
        QTest::addColumn<std::optional<UndoAvailability>>("availability");
        QTest::addColumn<Status>("expected");
        QTest::newRow("blocked") << Status::checking() << std::optional(UndoAvailability::blocked(2))
                                 << Status::blocked(2);
        QTest::newRow("modified: names in order")
            << Status::checking()
            << std::optional(UndoAvailability::modified({QStringLiteral("/home/anne/Documents/a.pdf"),
                                                         QStringLiteral("/media/anne/Disque/b.pdf")}))
            << Status::modified({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
        QTest::newRow("modified without files")
            << Status::checking() << std::optional(UndoAvailability::modified({})) << Status::modified({});
        QTest::newRow("available") << Status::checking() << std::optional(UndoAvailability::available())
                                   << Status::undoable();
        QTest::newRow("already undone")
            << Status::undoable() << std::optional(UndoAvailability::alreadyUndone()) << Status::undone();
        QTest::newRow("failed check")
            << Status::undoable() << std::optional<UndoAvailability>() << Status::checking();
        QTest::newRow("stale result during an undo")
            << Status::undoing() << std::optional(UndoAvailability::available()) << Status::undoing();
    }
    void availability()
    {
        QFETCH(Status, before);
        QFETCH(std::optional<UndoAvailability>, availability);
        HistoryRow row;
        row.status = before;
        row.applyAvailability(availability);
        QTEST(row.status, "expected");
    }

    void folderPaths_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("home") << "/home/anne"
                              << "~";
        QTest::newRow("under home") << "/home/anne/Documents/Factures"
                                    << "~/Documents/Factures";
        QTest::newRow("a name that starts like home") << "/home/annette"
                                                      << "/home/annette";
        QTest::newRow("elsewhere") << "/media/anne/Disque/Photos"
                                   << "/media/anne/Disque/Photos";
        QTest::newRow("root") << "/"
                              << "/";
    }
    void folderPaths()
    {
        QFETCH(QString, folder);
        QTEST(abbreviatedFolderPath(folder, QStringLiteral("/home/anne")), "expected");
    }

    void items()
    {
        const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
        HistoryRow row;
        row.setItems(
            {{home + QStringLiteral("/Downloads/facture.pdf"),
              home + QStringLiteral("/Documents/Factures/facture.pdf")},
             {home + QStringLiteral("/notes.txt"), std::nullopt},
             {QStringLiteral("/media/cle/Photos/IMG 1.jpg"), home + QStringLiteral("/Images/IMG 1.jpg")}});
        QVERIFY(row.items);
        const QList<HistoryRow::Item> expected{
            {QStringLiteral("facture.pdf"), QStringLiteral("~/Downloads"),
             QStringLiteral("~/Documents/Factures")},
            {QStringLiteral("notes.txt"), QStringLiteral("~"), std::nullopt},
            {QStringLiteral("IMG 1.jpg"), QStringLiteral("/media/cle/Photos"), QStringLiteral("~/Images")},
        };
        QCOMPARE(*row.items, expected);
        QCOMPARE(row.items->at(0).id(), QStringLiteral("~/Downloads/facture.pdf"));
        // No run items: an empty list, not "not read yet".
        row.setItems({});
        QCOMPARE(row.items, std::optional(QList<HistoryRow::Item>()));
    }
};

QTEST_GUILESS_MAIN(TestHistoryRows)
#include "tst_history_rows.moc"
