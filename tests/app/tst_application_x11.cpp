// The real `quorvane` executable on an X server with a window manager, on a session bus of its own
// where the test plays the desktop's tray host.
#include "PrivateSessionBus.h"
#include "StatusNotifierWatcher.h"
#include "TempTree.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QRect>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <optional>

using namespace quorvane::test;

namespace {

constexpr int kStartTimeoutMs = 60000;
const QString kRosaceTitle = QStringLiteral("Quorvane — rosace");
const QString kNoTrayNotice = QStringLiteral("Quorvane tourne sans icône : ce bureau n'a pas de zone de "
                                             "notification.");

// A `quorvane` process whose standard error is kept, for checks and for the failure report.
class Quorvane
{
public:
    Quorvane(const QProcessEnvironment& environment, const QStringList& arguments)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        QObject::connect(&m_process, &QProcess::readyReadStandardError,
                         [this] { m_stderr += QString::fromUtf8(m_process.readAllStandardError()); });
        m_process.start(QStringLiteral(QUORVANE_BINARY), arguments);
        m_process.waitForStarted();
    }
    ~Quorvane()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    QString standardError() const { return m_stderr; }
    void terminate() { m_process.terminate(); }

    // Serves the bus meanwhile: the running instance may call the tray host while this one waits.
    bool finishes(int timeoutMs = kStartTimeoutMs)
    {
        return QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    }
    // Whether it ended by itself with code 0.
    bool endedCleanly() const
    {
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }
    QString describe() const
    {
        return QStringLiteral("exit status %1, code %2, stderr:\n%3")
            .arg(m_process.exitStatus())
            .arg(m_process.exitCode())
            .arg(m_stderr);
    }

private:
    QProcess m_process;
    QString m_stderr;
};

// Runs a helper program to its end; its standard output, or none when it failed.
std::optional<QString> runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(15000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The visible windows titled exactly `title`.
QStringList visibleWindows(const QString& title)
{
    // xdotool exits 1 when nothing matches.
    const std::optional<QString> found =
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
    return found ? found->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

std::optional<QRect> windowGeometry(const QString& window)
{
    const std::optional<QString> shell = runTool(
        QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (!shell)
        return std::nullopt;
    QHash<QString, int> values;
    for (const QString& line : shell->split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

// The menu items of a dbusmenu layout, by label: (id, properties, children).
void collectMenuItems(const QDBusArgument& argument, QHash<QString, int>& items)
{
    int id = 0;
    QVariantMap properties;
    argument.beginStructure();
    argument >> id >> properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        collectMenuItems(child.variant().value<QDBusArgument>(), items);
    }
    argument.endArray();
    argument.endStructure();
    const QString label = properties.value(QStringLiteral("label")).toString();
    if (!label.isEmpty())
        items.insert(label, id);
}

} // namespace

class ApplicationX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempTree> m_tree;
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<StatusNotifierWatcher> m_watcher;

    // A user of their own: home, runtime folder (0700, as the session makes it), a French desktop.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                 "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "DESKTOP_SESSION",
                                 "WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "LC_ALL", "LC_MESSAGES"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("HOME"), m_tree->path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_tree->path(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("fr"));
        // Messages on standard error even where Qt would send them to the system journal.
        environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        return environment;
    }

    // Starts the first instance and waits until its tray item is registered with the host.
    std::unique_ptr<Quorvane> startWithTray()
    {
        QSignalSpy registered(m_watcher.get(), &StatusNotifierWatcher::StatusNotifierItemRegistered);
        auto first = std::make_unique<Quorvane>(environment(), QStringList());
        if (!QTest::qWaitFor([&] { return !registered.isEmpty() || !first->isRunning(); }, kStartTimeoutMs) ||
            registered.isEmpty()) {
            qWarning().noquote() << "no tray item registered;" << first->describe();
            return nullptr;
        }
        return first;
    }

    // Runs a second `quorvane` with `arguments` to its end: what went wrong, or nothing.
    QString runSecond(const QStringList& arguments) const
    {
        Quorvane second(environment(), arguments);
        if (!second.finishes())
            return QStringLiteral("still running: ") + second.describe();
        return second.endedCleanly() ? QString() : second.describe();
    }

    // Sends SIGTERM to the first instance: what went wrong, or nothing.
    static QString quitBySigterm(Quorvane& first)
    {
        if (!first.isRunning())
            return QStringLiteral("ended before SIGTERM: ") + first.describe();
        first.terminate();
        if (!first.finishes(20000))
            return QStringLiteral("still running after SIGTERM: ") + first.describe();
        return first.endedCleanly() ? QString() : first.describe();
    }

private slots:
    void initTestCase()
    {
        for (const char* tool : {"xdotool", "import", "dbus-daemon"})
            QVERIFY2(
                !QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                qPrintable(QStringLiteral("%1 is missing: install scripts/debian-packages.txt").arg(tool)));
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs an X display (xvfb-run)");
    }

    void init()
    {
        m_tree = std::make_unique<TempTree>();
        m_tree->folder(QStringLiteral("home"));
        QVERIFY(QFile::setPermissions(m_tree->folder(QStringLiteral("runtime")), QFileDevice::ReadOwner |
                                                                                     QFileDevice::WriteOwner |
                                                                                     QFileDevice::ExeOwner));
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY2(m_bus->isValid(), qPrintable(m_bus->error()));
        m_watcher = std::make_unique<StatusNotifierWatcher>();
    }

    void cleanup()
    {
        m_watcher.reset();
        m_bus.reset();
        m_tree.reset();
    }

    // One instance in the tray serves every later start: the rosette opens at the pointer and
    // closes again, a plain start and files handed over leave it running, and SIGTERM ends it.
    void laterStartsGoToTheRunningInstance()
    {
        QVERIFY(m_watcher->registerOn(m_bus->connection()));
        const std::unique_ptr<Quorvane> first = startWithTray();
        QVERIFY(first);
        const QStringList items = m_watcher->registeredStatusNotifierItems();
        QCOMPARE(items.size(), 1);
        const QString itemService = items.first().section(QLatin1Char('/'), 0, 0);
        QCOMPARE(m_bus->connection().interface()->servicePid(itemService).value(), uint(first->pid()));

        QVERIFY(runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")}));
        QCOMPARE(runSecond({QStringLiteral("--rosace")}), QString());
        QVERIFY(QTest::qWaitFor([] { return !visibleWindows(kRosaceTitle).isEmpty(); }, kStartTimeoutMs));
        const QStringList rosettes = visibleWindows(kRosaceTitle);
        QCOMPARE(rosettes.size(), 1);
        const std::optional<QRect> geometry = windowGeometry(rosettes.first());
        QVERIFY(geometry);
        QVERIFY2(geometry->contains(QPoint(400, 300)), qPrintable(QStringLiteral("rosette at %1,%2 %3x%4")
                                                                      .arg(geometry->x())
                                                                      .arg(geometry->y())
                                                                      .arg(geometry->width())
                                                                      .arg(geometry->height())));
        // Let the entrance play before the picture.
        QTest::qWait(1000);
        const QString screenshot = testOutputFolder() + QStringLiteral("/application_x11-rosace.png");
        QVERIFY(runTool(QStringLiteral("import"),
                        {QStringLiteral("-window"), QStringLiteral("root"), screenshot}));

        QCOMPARE(runSecond({QStringLiteral("--rosace")}), QString());
        QVERIFY(QTest::qWaitFor([] { return visibleWindows(kRosaceTitle).isEmpty(); }, kStartTimeoutMs));

        QCOMPARE(runSecond({}), QString());
        QVERIFY(first->isRunning());
        QCOMPARE(m_watcher->registeredStatusNotifierItems(), items);

        QCOMPARE(runSecond({m_tree->file(QStringLiteral("Bureau/facture.pdf"))}), QString());
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return first->standardError().contains(QStringLiteral("Sélection reçue")); }, 10000),
            qPrintable(first->standardError()));

        QCOMPARE(quitBySigterm(*first), QString());
        QVERIFY2(!first->standardError().contains(kNoTrayNotice), qPrintable(first->standardError()));
    }

    // The tray's menu offers "Quitter Quorvane", and choosing it ends the application.
    void trayMenuQuits()
    {
        QVERIFY(m_watcher->registerOn(m_bus->connection()));
        const std::unique_ptr<Quorvane> first = startWithTray();
        QVERIFY(first);
        const QString itemService =
            m_watcher->registeredStatusNotifierItems().first().section(QLatin1Char('/'), 0, 0);
        QDBusConnection bus = m_bus->connection();

        QDBusMessage getMenu = QDBusMessage::createMethodCall(
            itemService, QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        getMenu << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
        const QDBusReply<QDBusVariant> menuPath = bus.call(getMenu);
        QVERIFY2(menuPath.isValid(), qPrintable(menuPath.error().message()));
        const QString menu = menuPath.value().variant().value<QDBusObjectPath>().path();

        QDBusMessage getLayout = QDBusMessage::createMethodCall(
            itemService, menu, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
        getLayout << 0 << -1 << QStringList();
        const QDBusMessage layout = bus.call(getLayout);
        QCOMPARE(layout.type(), QDBusMessage::ReplyMessage);
        QHash<QString, int> items;
        collectMenuItems(layout.arguments().at(1).value<QDBusArgument>(), items);
        QVERIFY2(items.contains(QStringLiteral("Quitter Quorvane")), qPrintable(items.keys().join(u", ")));

        QDBusMessage click = QDBusMessage::createMethodCall(
            itemService, menu, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
        click << items.value(QStringLiteral("Quitter Quorvane")) << QStringLiteral("clicked")
              << QVariant::fromValue(QDBusVariant(0)) << 0u;
        bus.call(click, QDBus::NoBlock);
        QVERIFY2(first->finishes(20000), "still running after Quitter Quorvane");
        QVERIFY2(first->endedCleanly(), qPrintable(first->describe()));
    }

    // A desktop without a tray: the application runs all the same, serves later starts, and says
    // once how to reach it.
    void withoutTrayItSaysSoOnce()
    {
        Quorvane first(environment(), {});
        QVERIFY2(
            QTest::qWaitFor([&] { return first.standardError().contains(kNoTrayNotice); }, kStartTimeoutMs),
            qPrintable(first.describe()));
        QCOMPARE(runSecond({QStringLiteral("--rosace")}), QString());
        QVERIFY(QTest::qWaitFor([] { return !visibleWindows(kRosaceTitle).isEmpty(); }, kStartTimeoutMs));
        QCOMPARE(quitBySigterm(first), QString());
        QCOMPARE(first.standardError().count(kNoTrayNotice), 1);
    }
};

QTEST_GUILESS_MAIN(ApplicationX11Test)
#include "tst_application_x11.moc"
