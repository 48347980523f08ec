#include "PrivateSessionBus.h"
#include "TempTree.h"
#include "platform/desktop/FileManager1Selection.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::platform;
using namespace quorvane::test;

using Windows = QMap<QString, QStringList>;
Q_DECLARE_METATYPE(FileManagerSelection::Outcome)

namespace {

// The part of a file manager that publishes its windows' folders, on its own connection.
class FileManager1Double final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
    Q_PROPERTY(Windows OpenWindowsWithLocations READ windows)
public:
    Windows windows() const { return published; }
    Windows published;
};

// One file manager without the property (an older one, or another desktop's).
class SilentFileManager final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public slots:
    void ShowFolders(const QStringList&, const QString&) {}
};

FileManagerSelection::Outcome readOnce(FileManagerSelection& selection)
{
    std::optional<FileManagerSelection::Outcome> outcome;
    QObject context;
    selection.read(&context, [&](const FileManagerSelection::Outcome& read) { outcome = read; });
    if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 10000))
        return FileManagerSelection::Failure::other;
    return *outcome;
}

} // namespace

class TestFileManagerSelection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qDBusRegisterMetaType<Windows>(); }

    void readsTheOneWindowsFolder_data()
    {
        QTest::addColumn<QStringList>("windows"); // one entry per window, tabs joined by "|"
        QTest::addColumn<QString>("expected");    // the folder's name in the tree, or a failure
        QTest::newRow("one window") << QStringList{"file://{tree}/Téléchargements"} << "Téléchargements";
        QTest::newRow("space and quote")
            << QStringList{"file://{tree}/l'été%20à%20ranger"} << "l'été à ranger";
        QTest::newRow("no window") << QStringList{} << "unavailable";
        QTest::newRow("two windows") << QStringList{"file://{tree}/Téléchargements",
                                                    "file://{tree}/Documents"}
                                     << "unavailable";
        QTest::newRow("two tabs") << QStringList{"file://{tree}/Téléchargements|file://{tree}/Documents"}
                                  << "unavailable";
        QTest::newRow("recent files") << QStringList{"recent:///"} << "unavailable";
        QTest::newRow("network folder") << QStringList{"sftp://serveur/partage"} << "unavailable";
        QTest::newRow("folder gone") << QStringList{"file://{tree}/disparu"} << "unavailable";
    }
    void readsTheOneWindowsFolder()
    {
        QFETCH(QStringList, windows);
        QFETCH(QString, expected);
        PrivateSessionBus bus;
        QVERIFY2(bus.isValid(), qPrintable(bus.error()));
        TempTree tree;
        tree.folder("Téléchargements");
        tree.folder("Documents");
        tree.folder("l'été à ranger");

        QDBusConnection fileManager = QDBusConnection::connectToBus(bus.address(), "file-manager");
        FileManager1Double double_;
        for (int i = 0; i < windows.size(); ++i) {
            QStringList tabs = windows[i].split('|');
            for (QString& tab : tabs)
                tab.replace("{tree}", QUrl::toPercentEncoding(tree.path(""), "/"));
            double_.published.insert(QStringLiteral("/org/gnome/Nautilus/window/%1").arg(i + 1), tabs);
        }
        QVERIFY(fileManager.registerObject("/org/freedesktop/FileManager1", &double_,
                                           QDBusConnection::ExportAllProperties));
        QVERIFY(fileManager.registerService("org.freedesktop.FileManager1"));

        FileManager1Selection selection(bus.connection());
        const FileManagerSelection::Outcome outcome = readOnce(selection);
        if (expected == "unavailable") {
            QCOMPARE(outcome, FileManagerSelection::Outcome(FileManagerSelection::Failure::unavailable));
        } else {
            QCOMPARE(outcome,
                     FileManagerSelection::Outcome(FileManagerSelection::Reading{{}, tree.path(expected)}));
        }
        fileManager.unregisterService("org.freedesktop.FileManager1");
        QDBusConnection::disconnectFromBus("file-manager");
    }

    void withoutAPublishingFileManager()
    {
        PrivateSessionBus bus;
        QVERIFY2(bus.isValid(), qPrintable(bus.error()));
        FileManager1Selection selection(bus.connection());
        // Nobody on the bus: unavailable, and nothing started.
        QCOMPARE(readOnce(selection),
                 FileManagerSelection::Outcome(FileManagerSelection::Failure::unavailable));

        // A file manager that does not publish its windows.
        QDBusConnection fileManager = QDBusConnection::connectToBus(bus.address(), "silent");
        SilentFileManager silent;
        QVERIFY(fileManager.registerObject("/org/freedesktop/FileManager1", &silent,
                                           QDBusConnection::ExportAllSlots));
        QVERIFY(fileManager.registerService("org.freedesktop.FileManager1"));
        QCOMPARE(readOnce(selection),
                 FileManagerSelection::Outcome(FileManagerSelection::Failure::unavailable));
        QDBusConnection::disconnectFromBus("silent");
    }

    void aContextGoneHearsNothing()
    {
        PrivateSessionBus bus;
        QVERIFY2(bus.isValid(), qPrintable(bus.error()));
        FileManager1Selection selection(bus.connection());
        bool called = false;
        {
            QObject context;
            selection.read(&context, [&](const FileManagerSelection::Outcome&) { called = true; });
        }
        QTest::qWait(200);
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(TestFileManagerSelection)
#include "tst_file_manager_selection.moc"
