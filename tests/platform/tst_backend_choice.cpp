#include "platform/BackendChoice.h"
#include "platform/QtPlatformChoice.h"

#include <QtTest>

using namespace quorvane::platform;
using HotKeys = BackendChoice::HotKeys;
using Folder = BackendChoice::FileManagerFolder;
using Surface = BackendChoice::Surface;

Q_DECLARE_METATYPE(BackendChoice)

class TestBackendChoice : public QObject
{
    Q_OBJECT
private slots:
    void choose_data()
    {
        QTest::addColumn<SessionInfo>("session");
        QTest::addColumn<BackendChoice>("expected");
        const auto session = [](QString platform, QString type, bool tray, bool portal, bool fileManager) {
            return SessionInfo{platform, type, QStringLiteral("GNOME"), tray, portal, fileManager};
        };
        QTest::newRow("x11 with everything")
            << session("xcb", "x11", true, true, true)
            << BackendChoice{HotKeys::x11Grab, Folder::fileManager1, Surface::trayIcon};
        QTest::newRow("x11 without a session type (startx)")
            << session("xcb", "", true, false, false)
            << BackendChoice{HotKeys::x11Grab, Folder::unavailable, Surface::trayIcon};
        QTest::newRow("xwayland with the portal")
            << session("xcb", "wayland", true, true, true)
            << BackendChoice{HotKeys::portal, Folder::fileManager1, Surface::trayIcon};
        QTest::newRow("xwayland without the portal: grabs would see X clients only")
            << session("xcb", "wayland", false, false, true)
            << BackendChoice{HotKeys::unavailable, Folder::fileManager1, Surface::startupNotice};
        QTest::newRow("native wayland with the portal")
            << session("wayland", "wayland", true, true, false)
            << BackendChoice{HotKeys::portal, Folder::unavailable, Surface::trayIcon};
        SessionInfo indexed = session("xcb", "x11", true, false, false);
        indexed.hasFileIndex = true;
        QTest::newRow("tracker's miner answers: the index serves searches")
            << indexed
            << BackendChoice{HotKeys::x11Grab, Folder::unavailable, Surface::trayIcon,
                             BackendChoice::FileIndex::tracker};
        QTest::newRow("offscreen never grabs")
            << session("offscreen", "x11", false, true, false)
            << BackendChoice{HotKeys::unavailable, Folder::unavailable, Surface::startupNotice};
    }
    void choose()
    {
        QFETCH(SessionInfo, session);
        QFETCH(BackendChoice, expected);
        QCOMPARE(BackendChoice::choose(session), expected);
    }

    void forcedPlatform_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QByteArray>("forced"); // empty: Qt's own choice
        QTest::newRow("x11 session") << QStringList{"XDG_SESSION_TYPE=x11", "DISPLAY=:0"} << QByteArray();
        QTest::newRow("wayland with xwayland")
            << QStringList{"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
            << QByteArray("xcb");
        QTest::newRow("wayland display alone with xwayland")
            << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:1"} << QByteArray("xcb");
        QTest::newRow("wayland without xwayland")
            << QStringList{"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0"} << QByteArray();
        QTest::newRow("the user's choice stands")
            << QStringList{"XDG_SESSION_TYPE=wayland", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland"}
            << QByteArray();
    }
    void forcedPlatform()
    {
        QFETCH(QStringList, variables);
        QFETCH(QByteArray, forced);
        QProcessEnvironment environment;
        for (const QString& variable : variables)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        QCOMPARE(forcedQtPlatform(environment).value_or(QByteArray()), forced);
    }
};

QTEST_APPLESS_MAIN(TestBackendChoice)
#include "tst_backend_choice.moc"
