#include "PrivateSessionBus.h"
#include "TempTree.h"
#include "platform/ProcessProgram.h"
#include "platform/desktop/FileManager1Folders.h"
#include "platform/x11/X11ActiveWindowWatcher.h"
#include "platform/x11/X11FileManagerWindows.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QUrl>
#include <QWindow>
#include <QtTest>
#include <utility>
#include <xcb/xcb.h>

using namespace quorvane;
using namespace quorvane::platform;
using namespace quorvane::test;

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A window of another program, with the WM_CLASS it is given ("instance|Class"; empty: none). All
// are made on one connection of their own, so no two ever get the same id: a new connection may be
// handed the ids of one that has closed, and the window manager may still name such an id active.
class ForeignWindow
{
public:
    explicit ForeignWindow(const QString& windowClass)
        : m_connection(connection())
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 100, 100, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        if (!windowClass.isEmpty()) {
            QByteArray value = windowClass.toLatin1().replace('|', '\0');
            value.append('\0');
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS,
                                XCB_ATOM_STRING, 8, quint32(value.size()), value.constData());
        }
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~ForeignWindow()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }

    // Made the active window by the window manager, as a click on it would.
    bool activate() const
    {
        return run(QStringLiteral("xdotool"), {"windowactivate", "--sync", QString::number(m_window)});
    }
    quint32 id() const { return m_window; }

private:
    static xcb_connection_t* connection()
    {
        static xcb_connection_t* const shared = xcb_connect(nullptr, nullptr);
        return shared;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

// The part of a file manager that shows folders, on its own connection.
class ShowingFileManager final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public slots:
    void ShowFolders(const QStringList& uris, const QString&) { shown.append(uris); }
    void ShowItems(const QStringList& uris, const QString&) { items.append(uris); }

public:
    QStringList shown;
    QStringList items;
};

// The file manager on a connection of its own to the bus, owning the service's name once started
// and until it goes.
struct FileManagerOnBus
{
    explicit FileManagerOnBus(const QString& address)
        : connection(QDBusConnection::connectToBus(address, QStringLiteral("fm")))
    {
    }
    ~FileManagerOnBus() { QDBusConnection::disconnectFromBus(QStringLiteral("fm")); }

    bool start()
    {
        return connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                         QDBusConnection::ExportAllSlots) &&
               connection.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }

    QDBusConnection connection;
    ShowingFileManager fileManager;
};

QStringList uris(const QStringList& paths)
{
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    return uris;
}

// A stand-in for the desktop's opener, first on the PATH while it lives, that records what it is
// asked to open.
class DesktopOpener
{
public:
    explicit DesktopOpener(TempTree& tree)
        : m_record(tree.path(QStringLiteral("opened.txt")))
        , m_path(qgetenv("PATH"))
    {
        const QString bin = tree.folder(QStringLiteral("bin"));
        QFile opener(bin + QStringLiteral("/xdg-open"));
        if (!opener.open(QIODevice::WriteOnly))
            qFatal("cannot write the opener");
        opener.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(m_record).toUtf8());
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", bin.toUtf8() + ':' + m_path);
    }
    ~DesktopOpener() { qputenv("PATH", m_path); }

    QString opened() const
    {
        QFile record(m_record);
        return record.open(QIODevice::ReadOnly) ? QString::fromUtf8(record.readAll()) : QString();
    }

private:
    QString m_record;
    QByteArray m_path;
};

} // namespace

class TestFileManagerWindowsX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void activeWindowsClass_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<bool>("fileManager");
        QTest::newRow("Thunar") << "Thunar|Thunar" << true;
        QTest::newRow("GNOME Files") << "org.gnome.Nautilus|org.gnome.Nautilus" << true;
        QTest::newRow("older Nautilus") << "nautilus|Nautilus" << true;
        QTest::newRow("Dolphin") << "dolphin|dolphin" << true;
        QTest::newRow("Nemo") << "nemo|Nemo" << true;
        QTest::newRow("Caja") << "caja|Caja" << true;
        QTest::newRow("a terminal") << "xterm|XTerm" << false;
        QTest::newRow("a name that only contains one") << "thunarbird|Thunarbird" << false;
        QTest::newRow("no class") << "" << false;
    }
    void activeWindowsClass()
    {
        QFETCH(QString, windowClass);
        QFETCH(bool, fileManager);
        X11ActiveWindowWatcher watcher;
        X11FileManagerWindows windows(watcher, {});
        QSignalSpy changed(&windows, &FileManagerWindows::activeWindowChanged);

        // Another window first, so the one under test is a change.
        const ForeignWindow before(QStringLiteral("xterm|XTerm"));
        QVERIFY(before.activate());
        QTRY_COMPARE(watcher.activeWindow(), before.id());
        QTRY_VERIFY(!changed.isEmpty());
        QVERIFY(!windows.isFileManagerActive());
        changed.clear();

        const ForeignWindow window(windowClass);
        QVERIFY(window.activate());
        QTRY_COMPARE(watcher.activeWindow(), window.id());
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(windows.isFileManagerActive(), fileManager);
    }

    // A window of the file manager that was on screen when the windows were noted is not a new
    // one; one that comes after is, once, as it first has the keyboard.
    void newWindowsOfTheFileManager()
    {
        X11ActiveWindowWatcher watcher;
        X11FileManagerWindows windows(watcher, {});
        const ForeignWindow before(QStringLiteral("thunar|Thunar"));
        QVERIFY(before.activate());
        QTRY_COMPARE(watcher.activeWindow(), before.id());
        windows.noteWindows();
        QVERIFY(!windows.takeNewFileManagerWindow());

        const ForeignWindow other(QStringLiteral("xterm|XTerm"));
        QVERIFY(other.activate());
        QTRY_COMPARE(watcher.activeWindow(), other.id());
        QVERIFY(!windows.takeNewFileManagerWindow());

        const ForeignWindow opened(QStringLiteral("thunar|Thunar"));
        QVERIFY(opened.activate());
        QTRY_COMPARE(watcher.activeWindow(), opened.id());
        QVERIFY(windows.takeNewFileManagerWindow());
        QVERIFY(!windows.takeNewFileManagerWindow());
        QVERIFY(before.activate());
        QTRY_COMPARE(watcher.activeWindow(), before.id());
        QVERIFY(!windows.takeNewFileManagerWindow());
    }

    // Another program's window that becomes active is told apart from the one that had the
    // keyboard before a window of ours: the keyboard back there (as when our window that had it
    // goes) is a return.
    void keyboardBackWhereItWas()
    {
        const ForeignWindow first(QStringLiteral("xterm|XTerm"));
        const ForeignWindow second(QStringLiteral("xterm|XTerm"));
        QWindow ours;
        ours.setTitle(QStringLiteral("la nôtre"));
        ours.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ours));
        // The watcher starts with ours active: the windows focused as they were mapped are no
        // part of what it heard.
        QVERIFY(run(QStringLiteral("xdotool"), {"windowactivate", "--sync", QString::number(ours.winId())}));
        X11ActiveWindowWatcher watcher;
        QSignalSpy activated(&watcher, &ActiveWindowWatcher::otherApplicationActivated);
        QSignalSpy changed(&watcher, &ActiveWindowWatcher::activeWindowChanged);
        // Each change is read before the next: the watcher reads the window active when it hears.
        const auto activate = [&](const QString& window) {
            activated.clear();
            changed.clear();
            QVERIFY(run(QStringLiteral("xdotool"), {"windowactivate", "--sync", window}));
        };

        activate(QString::number(first.id()));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).toBool(), false);
        activate(QString::number(ours.winId()));
        QTRY_VERIFY(!changed.isEmpty());
        QVERIFY(activated.isEmpty());
        activate(QString::number(first.id()));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).toBool(), true);
        activate(QString::number(second.id()));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).toBool(), false);
        // Straight from one to the other and back: no window of ours had it in between.
        activate(QString::number(first.id()));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).toBool(), false);
    }

    // The file manager's new window has the keyboard only a moment, while the watcher reads an
    // earlier change (a slot of its signal asks), and one of ours takes the keyboard before the
    // watcher reads again: when the keyboard goes back to that window (ours closing), it is either
    // its first coming, answered for then, or a return, never another application.
    void newWindowBetweenTwoReadings()
    {
        QWindow ours;
        ours.setTitle(QStringLiteral("la nôtre"));
        ours.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ours));
        const auto activate = [](quint32 window) {
            return run(QStringLiteral("xdotool"), {"windowactivate", "--sync", QString::number(window)});
        };
        X11ActiveWindowWatcher watcher;
        X11FileManagerWindows windows(watcher, {});
        const ForeignWindow worked(QStringLiteral("xterm|XTerm"));
        windows.noteWindows();
        const ForeignWindow opened(QStringLiteral("thunar|Thunar"));
        // The person was in another program, then in ours.
        QVERIFY(activate(worked.id()));
        QTRY_COMPARE(watcher.activeWindow(), worked.id());
        QVERIFY(activate(quint32(ours.winId())));
        QTRY_COMPARE(watcher.activeWindow(), quint32(ours.winId()));

        bool asked = false;
        connect(&windows, &FileManagerWindows::activeWindowChanged, this, [&] {
            if (std::exchange(asked, true))
                return;
            QVERIFY(activate(opened.id()));
            (void)windows.takeNewFileManagerWindow();
            QVERIFY(activate(quint32(ours.winId())));
        });
        QVERIFY(activate(worked.id()));
        QTRY_VERIFY(asked);
        QTRY_COMPARE(watcher.activeWindow(), quint32(ours.winId()));

        QSignalSpy activated(&watcher, &ActiveWindowWatcher::otherApplicationActivated);
        QVERIFY(activate(opened.id()));
        QTRY_COMPARE(activated.size(), 1);
        QVERIFY2(activated.at(0).at(0).toBool() || windows.takeNewFileManagerWindow(),
                 "the file manager's window reads as another application");
    }

    // A folder is shown by the file manager's service, as a URI, and a file is revealed selected in
    // its folder; without the service, the folder (the file's folder) opens with the desktop's
    // opener, for several files of it too.
    void showsFoldersAndFiles()
    {
        TempTree tree;
        const QString folder = tree.folder(QStringLiteral("l'été à ranger"));
        const QString file = tree.file(QStringLiteral("l'été/facture #3.pdf"));
        PrivateSessionBus bus;
        QVERIFY2(bus.isValid(), qPrintable(bus.error()));
        FileManager1Folders folders(bus.connection());

        // Nobody on the bus.
        {
            const DesktopOpener opener(tree);
            folders.show(folder);
            QTRY_COMPARE(opener.opened(), folder);
            folders.reveal(file);
            QTRY_COMPARE(opener.opened(), tree.path(QStringLiteral("l'été")));
            QVERIFY(QFile::remove(tree.path(QStringLiteral("opened.txt"))));
            folders.revealFiles({file, tree.file(QStringLiteral("l'été/devis.pdf"))});
            QTRY_COMPARE(opener.opened(), tree.path(QStringLiteral("l'été")));
        }

        // A file manager on the bus.
        FileManagerOnBus onBus(bus.address());
        QVERIFY(onBus.start());
        const ShowingFileManager& fileManager = onBus.fileManager;
        folders.show(folder);
        QTRY_COMPARE(fileManager.shown,
                     QStringList{QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)});
        folders.reveal(file);
        QTRY_COMPARE(fileManager.items, QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
        QCOMPARE(fileManager.shown.size(), 1);
    }

    // Files of one folder all go to a file manager that shows them selected together in one
    // window; one that opens a window for each file it is asked to show, or that cannot be known, is
    // asked for the first alone. The file manager is the program of the process that owns the
    // service's name (here this test, standing in for each).
    void revealsFilesOfOneFolder_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("together");
        QTest::newRow("Dolphin") << "dolphin" << true;
        QTest::newRow("Nautilus") << "nautilus" << false;
        QTest::newRow("Thunar") << "thunar" << false;
        QTest::newRow("unknown") << "" << false;
    }
    void revealsFilesOfOneFolder()
    {
        QFETCH(QString, program);
        QFETCH(bool, together);
        TempTree tree;
        const QStringList files{tree.file(QStringLiteral("l'été/facture #3.pdf")),
                                tree.file(QStringLiteral("l'été/devis.pdf")),
                                tree.file(QStringLiteral("l'été/reçu.pdf"))};
        PrivateSessionBus bus;
        QVERIFY2(bus.isValid(), qPrintable(bus.error()));
        FileManagerOnBus onBus(bus.address());
        QVERIFY(onBus.start());
        ShowingFileManager& fileManager = onBus.fileManager;
        QList<quint32> asked;
        FileManager1Folders folders(bus.connection(), [&](quint32 pid) {
            asked.append(pid);
            return program;
        });

        folders.revealFiles(files);
        QTRY_COMPARE(fileManager.items, uris(together ? files : files.first(1)));
        QCOMPARE(asked, QList<quint32>{quint32(QCoreApplication::applicationPid())});
        // One file is asked for as it is, without a question.
        fileManager.items.clear();
        folders.revealFiles(files.mid(1, 1));
        QTRY_COMPARE(fileManager.items, uris(files.mid(1, 1)));
        QCOMPARE(asked.size(), 1);
    }

    // With nobody on the bus, the service is started first, as a call to it would start it, and
    // the file manager that comes is the one asked.
    void revealsFilesThroughAFileManagerStartedForThem()
    {
        TempTree tree;
        const QStringList files{tree.file(QStringLiteral("dossier/a.pdf")),
                                tree.file(QStringLiteral("dossier/b.pdf"))};
        // The program the bus starts says so, then waits until told to end.
        const QString started = tree.path(QStringLiteral("started"));
        const QString services = tree.folder(QStringLiteral("services"));
        QFile service(services + QStringLiteral("/org.freedesktop.FileManager1.service"));
        QVERIFY(service.open(QIODevice::WriteOnly));
        service.write(
            QStringLiteral("[D-BUS Service]\nName=org.freedesktop.FileManager1\n"
                           "Exec=/bin/sh -c 'touch \"%1\"; while [ -e \"%1\" ]; do sleep 0.1; done'\n")
                .arg(started)
                .toUtf8());
        service.close();
        const auto end = qScopeGuard([&started] { QFile::remove(started); });
        PrivateSessionBus bus(services);
        QVERIFY2(bus.isValid(), qPrintable(bus.error()));
        FileManager1Folders folders(bus.connection(), [](quint32) { return QStringLiteral("dolphin"); });

        folders.revealFiles(files);
        QTRY_VERIFY(QFile::exists(started));
        // The file manager takes its name on the bus once started.
        FileManagerOnBus onBus(bus.address());
        QVERIFY(onBus.start());
        QTRY_COMPARE(onBus.fileManager.items, uris(files));
    }

    // The program of a process is the file its executable link names, also once that file has been
    // replaced (as an upgrade replaces a running file manager's).
    void programOfAProcess()
    {
        TempTree tree;
        const QString copy = tree.path(QStringLiteral("dolphin"));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
        QProcess process;
        process.start(copy, {QStringLiteral("60")});
        QVERIFY(process.waitForStarted());
        const auto stop = qScopeGuard([&process] {
            process.kill();
            process.waitForFinished();
        });
        const auto pid = quint32(process.processId());
        QCOMPARE(processProgram(pid), QStringLiteral("dolphin"));
        QVERIFY(QFile::remove(copy));
        QCOMPARE(processProgram(pid), QStringLiteral("dolphin"));
        QCOMPARE(processProgram(quint32(QCoreApplication::applicationPid())),
                 QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        process.kill();
        QVERIFY(process.waitForFinished());
        QCOMPARE(processProgram(pid), QString());
    }
};

QTEST_MAIN(TestFileManagerWindowsX11)
#include "tst_file_manager_windows_x11.moc"
