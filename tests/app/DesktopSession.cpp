/*
 * Starts the program under test in a session of its own and drives it from outside, through its
 * process, its windows and its tray menu. The environment is put together for each start from a
 * temporary home, a private bus and the variables a test has set. Window checks parse the text
 * that command-line tools print, while the tray menu is read and clicked by D-Bus calls to the
 * first item registered with the watcher, so an item must be registered before there is a menu to
 * read. Several steps answer with a text for the failure report, empty when nothing went wrong.
 */
#include "DesktopSession.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace quorvane::test {

namespace {

// The menu items of a dbusmenu layout, by label: (id, properties, children).
void collectMenuItems(const QDBusArgument& argument, QHash<QString, int>& items)
{
    int id = 0;
    QVariantMap properties;
    // A QDBusArgument is read strictly front to back, so id, properties and children are taken in
    // the order the structure holds them. Each child comes wrapped in a variant that holds a
    // structure of the same shape, hence the recursion.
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
    // Children were inserted before their parent and insert() replaces, so when a label occurs
    // twice the item reached last keeps it, a parent over its own descendants. Items without a
    // label are left out.
    const QString label = properties.value(QStringLiteral("label")).toString();
    if (!label.isEmpty())
        items.insert(label, id);
}

// Declared ahead because it and readMenuItem() call each other, once per level of the menu.
QStringList describeMenuItems(const QDBusArgument& argument);

// One item of a dbusmenu layout, (id, properties, children): its properties, and its children as
// DesktopSession::openTrayMenu() writes them.
QStringList readMenuItem(const QDBusArgument& item, QVariantMap& properties)
{
    int id = 0;
    item.beginStructure();
    item >> id >> properties;
    // The children are the structure's third member, so they have to be read after the properties
    // and before the structure is closed.
    const QStringList children = describeMenuItems(item);
    item.endStructure();
    return children;
}

// The items of a dbusmenu layout's array of children, in order.
QStringList describeMenuItems(const QDBusArgument& argument)
{
    QStringList lines;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        QVariantMap properties;
        const QStringList children = readMenuItem(child.variant().value<QDBusArgument>(), properties);
        // A property absent from the layout counts as its default: visible, enabled, not a
        // separator. A hidden item is dropped together with its children, which have been read by
        // then.
        if (!properties.value(QStringLiteral("visible"), true).toBool())
            continue;
        if (properties.value(QStringLiteral("type")).toString() == QLatin1String("separator")) {
            lines << QStringLiteral("—");
            continue;
        }
        QString line = properties.value(QStringLiteral("label")).toString();
        // A key the host would write in its own words.
        if (properties.contains(QStringLiteral("shortcut")))
            line += QStringLiteral(" ⟨host key⟩");
        // The brackets go around label and key but not around the submenu: a disabled "Ouvrir"
        // with a shortcut gives "(Ouvrir ⟨host key⟩)", and a disabled "Récents" with two children
        // gives "(Récents) ▸ a | b".
        if (!properties.value(QStringLiteral("enabled"), true).toBool())
            line = QStringLiteral("(%1)").arg(line);
        if (!children.isEmpty())
            line += QStringLiteral(" ▸ ") + children.join(QStringLiteral(" | "));
        lines << line;
    }
    argument.endArray();
    return lines;
}

} // namespace

Quorvane::Quorvane(const QProcessEnvironment& environment, const QStringList& arguments)
    : Quorvane(environment, QStringLiteral(QUORVANE_BINARY), arguments)
{
}

Quorvane::Quorvane(const QProcessEnvironment& environment, const QString& program,
                   const QStringList& arguments)
{
    m_process.setProcessEnvironment(environment);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // Connected before the start so that the first messages are kept too. The text arrives when
    // the process is waited for or the event loop runs, so standardError() holds only what has
    // been delivered so far.
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
                     [this] { m_stderr += QString::fromUtf8(m_process.readAllStandardError()); });
    m_process.start(program, arguments);
    m_process.waitForStarted();
}

Quorvane::~Quorvane()
{
    // The process is ended here, while m_stderr still exists: members are destroyed in reverse
    // order, so the text goes before the QProcess that appends to it.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool Quorvane::finishes(int timeoutMs)
{
    // qWaitFor() runs the test's event loop between checks, which QProcess::waitForFinished()
    // would not do. A process that has already ended gives true at once.
    return QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
}

bool Quorvane::endedCleanly() const
{
    // The exit status is checked as well as the code, because the code means nothing for a process
    // that crashed or was killed by a signal.
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit &&
           m_process.exitCode() == 0;
}

QString Quorvane::describe() const
{
    // The error text is put in last, so a "%1" or "%2" inside it is not taken for a place to fill.
    return QStringLiteral("exit status %1, code %2, stderr:\n%3")
        .arg(m_process.exitStatus())
        .arg(m_process.exitCode())
        .arg(m_stderr);
}

QString Quorvane::threads() const
{
    if (!isRunning())
        return QStringLiteral("(no longer running)");
    if (QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
        return QStringLiteral("(no gdb to read its threads)");
    QProcess gdb;
    // Attaching stops the process while gdb reads it; in batch mode gdb runs the one command and
    // then leaves. Each thread is cut to its 25 innermost frames.
    gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(pid()), QStringLiteral("-batch"),
                                      QStringLiteral("-ex"), QStringLiteral("thread apply all bt 25")});
    if (!gdb.waitForFinished(60000)) {
        gdb.kill();
        gdb.waitForFinished();
        return QStringLiteral("(gdb did not answer)");
    }
    QStringList frames;
    // Only the thread headings and the numbered frames are kept, each cut to 200 characters. If
    // none remain, for example because attaching was refused, gdb's own errors are returned
    // instead, up to 500 characters.
    for (const QString& line : QString::fromUtf8(gdb.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')) || line.startsWith(QStringLiteral("Thread ")))
            frames.append(line.left(200));
    }
    return frames.isEmpty() ? QStringLiteral("(gdb read no thread: %1)")
                                  .arg(QString::fromUtf8(gdb.readAllStandardError()).trimmed().left(500))
                            : frames.join(QLatin1Char('\n'));
}

std::optional<QString> runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // This wait does not run the test's event loop, unlike Quorvane::finishes(). It also fails for
    // a program that cannot be started, so a missing tool gives no value, just like a non-zero
    // exit code.
    if (!tool.waitForFinished(15000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

namespace {

// The visible windows whose name matches `pattern`. xdotool exits 1 when nothing matches, and also
// when a window it was reading went away in the middle of the search (an X error, on its error
// stream): that reading says nothing, and is made again.
QStringList visibleWindowsMatching(const QString& pattern)
{
    // Up to five searches, attempts 0 to 4, with no pause between them. Only an exit with a code
    // other than 0 and something on the error stream leads to another one; the fifth such failure
    // is logged and answered as no window.
    for (int attempt = 0;; ++attempt) {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--name"), pattern});
        if (!tool.waitForFinished(15000) || tool.exitStatus() != QProcess::NormalExit)
            return {};
        if (tool.exitCode() == 0)
            return QString::fromUtf8(tool.readAllStandardOutput())
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QByteArray said = tool.readAllStandardError().trimmed();
        if (said.isEmpty())
            return {};
        if (attempt == 4) {
            qWarning().noquote() << "xdotool search failed:" << QString::fromUtf8(said);
            return {};
        }
    }
}

} // namespace

QStringList visibleWindows(const QString& title)
{
    // The title is escaped because xdotool takes a regular expression: in "a.b" the dot then
    // matches only a dot. The anchors make it the whole title rather than a part of it.
    return visibleWindowsMatching(QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$'));
}

QStringList visibleWindowsStartingWith(const QString& start)
{
    return visibleWindowsMatching(QLatin1Char('^') + QRegularExpression::escape(start));
}

std::optional<QRect> windowGeometry(const QString& window)
{
    const std::optional<QString> shell = runTool(
        QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (!shell)
        return std::nullopt;
    QHash<QString, int> values;
    // The tool prints one NAME=value per line, so "WIDTH=832" is stored as 832 under "WIDTH". A
    // name that is missing, or a value that is no number, reads as 0.
    for (const QString& line : shell->split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

QString activeWindow()
{
    // The line break is trimmed because hasKeyboard() compares this id, as text, with ids that
    // were split at line breaks.
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")})
        .value_or(QString())
        .trimmed();
}

bool hasKeyboard(const QString& title)
{
    const QString active = activeWindow();
    return !active.isEmpty() && visibleWindows(title).contains(active);
}

bool screenshot(const QString& name)
{
    // Naming the root window makes import take the whole screen at once instead of waiting for a
    // click on a window. The file's suffix selects the format.
    return runTool(QStringLiteral("import"),
                   {QStringLiteral("-window"), QStringLiteral("root"),
                    testOutputFolder() + QLatin1Char('/') + name + QStringLiteral(".png")})
        .has_value();
}

QString missingDesktop(const QStringList& more)
{
    // The first thing missing is reported and ends the check, programs before the display.
    for (const QString& tool :
         QStringList{QStringLiteral("xdotool"), QStringLiteral("import"), QStringLiteral("dbus-daemon")} +
             more) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return QStringLiteral("%1 is missing: install scripts/debian-packages.txt").arg(tool);
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("needs an X display (xvfb-run)");
    return {};
}

DesktopSession::DesktopSession()
{
    m_tree.folder(QStringLiteral("home"));
    QFile::setPermissions(m_tree.folder(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The temporary QSettings writes its file when it is destroyed at the end of the statement, so
    // the value is on disk before any program starts.
    QSettings(settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("priseEnMainMontree"), true);
}

QString DesktopSession::settingsPath() const
{
    // The program looks here because environment() points HOME at this folder and removes
    // XDG_CONFIG_HOME; a test that sets that variable moves the program's settings elsewhere.
    return m_tree.path(QStringLiteral("home/.config/Quorvane/Quorvane.ini"));
}

void DesktopSession::forgetOnboarding()
{
    QSettings(settingsPath(), QSettings::IniFormat).remove(QStringLiteral("priseEnMainMontree"));
}

QProcessEnvironment DesktopSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Left in place, these would carry the machine's own folders, desktop and language into the
    // session. Without the XDG folders, programs fall back to places under HOME.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "DESKTOP_SESSION", "WAYLAND_DISPLAY",
                             "QT_QPA_PLATFORMTHEME", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("HOME"), m_tree.path(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_tree.path(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Programs a test puts in the session's "bin" come before the machine's.
    environment.insert(QStringLiteral("PATH"), m_tree.path(QStringLiteral("bin")) + QLatin1Char(':') +
                                                   environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("fr"));
    // Messages on standard error even where Qt would send them to the system journal.
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    // Applied last, so a test's variable wins over whatever was removed or set above.
    for (auto variable = m_variables.cbegin(); variable != m_variables.cend(); ++variable)
        environment.insert(variable.key(), variable.value());
    return environment;
}

std::unique_ptr<Quorvane> DesktopSession::startWithTray()
{
    // The spy exists before the process does, so a quick registration cannot be missed. The wait
    // also stops when the process ends, which saves the full timeout after a failed start;
    // returning null then destroys the process object.
    QSignalSpy registered(&m_watcher, &StatusNotifierWatcher::StatusNotifierItemRegistered);
    auto first = std::make_unique<Quorvane>(environment(), QStringList());
    if (!QTest::qWaitFor([&] { return !registered.isEmpty() || !first->isRunning(); }, kStartTimeoutMs) ||
        registered.isEmpty()) {
        qWarning().noquote() << "no tray item registered;" << first->describe();
        return nullptr;
    }
    return first;
}

QString DesktopSession::runSecond(const QStringList& arguments) const
{
    Quorvane second(environment(), arguments);
    if (!second.finishes())
        return QStringLiteral("still running: ") + second.describe();
    return second.endedCleanly() ? QString() : second.describe();
}

QString DesktopSession::quitBySigterm(Quorvane& first)
{
    if (!first.isRunning())
        return QStringLiteral("ended before SIGTERM: ") + first.describe();
    first.terminate();
    // Both texts go into one arg() call, which fills the two places in a single pass, so a "%2" in
    // the program's output stays as it is. The threads are read while the process still hangs.
    if (!first.finishes(20000))
        return QStringLiteral("still running after SIGTERM: %1\n%2").arg(first.describe(), first.threads());
    return first.endedCleanly() ? QString() : first.describe();
}

QString DesktopSession::menuPath() const
{
    const QStringList items = m_watcher.registeredStatusNotifierItems();
    if (items.isEmpty())
        return QString();
    // A registered item reads as service name, then path, so the part before the first slash is
    // whom to call: ":1.7/StatusNotifierItem" gives ":1.7". The menu's path is a property of the
    // item; an error reply gives an empty path.
    QDBusMessage getMenu = QDBusMessage::createMethodCall(
        items.first().section(QLatin1Char('/'), 0, 0), QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    getMenu << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const QDBusReply<QDBusVariant> menu = m_bus.connection().call(getMenu);
    return menu.isValid() ? menu.value().variant().value<QDBusObjectPath>().path() : QString();
}

QHash<QString, int> DesktopSession::trayMenu() const
{
    QHash<QString, int> items;
    const QString menu = menuPath();
    if (menu.isEmpty())
        return items;
    const QString service = m_watcher.registeredStatusNotifierItems().first().section(QLatin1Char('/'), 0, 0);
    QDBusMessage getLayout = QDBusMessage::createMethodCall(
        service, menu, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
    // Parent 0 is the root of the menu, depth -1 asks for all levels, and an empty list of names
    // asks for all properties. The reply holds a revision number first and the layout second,
    // hence at(1).
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage layout = m_bus.connection().call(getLayout);
    if (layout.type() == QDBusMessage::ReplyMessage)
        collectMenuItems(layout.arguments().at(1).value<QDBusArgument>(), items);
    return items;
}

QStringList DesktopSession::openTrayMenu() const
{
    const QString menu = menuPath();
    if (menu.isEmpty())
        return {};
    const QString service = m_watcher.registeredStatusNotifierItems().first().section(QLatin1Char('/'), 0, 0);
    QDBusMessage aboutToShow = QDBusMessage::createMethodCall(
        service, menu, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("AboutToShow"));
    // This call waits for its reply before the layout is requested, so a program that fills its
    // menu on opening has had its turn. The reply itself is not used.
    aboutToShow << 0;
    m_bus.connection().call(aboutToShow);
    QDBusMessage getLayout = QDBusMessage::createMethodCall(
        service, menu, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage layout = m_bus.connection().call(getLayout);
    if (layout.type() != QDBusMessage::ReplyMessage)
        return {};
    QVariantMap properties;
    const QStringList items = readMenuItem(layout.arguments().at(1).value<QDBusArgument>(), properties);
    return items;
}

QString DesktopSession::chooseInTrayMenu(const QString& label) const
{
    const QHash<QString, int> items = trayMenu();
    // The layout is read again for each choice, so the id belongs to the menu as it is now.
    if (!items.contains(label))
        return QStringLiteral("no item \"%1\" among: %2").arg(label, items.keys().join(u", "));
    return clickInTrayMenu(items.value(label));
}

QString DesktopSession::clickInTrayMenu(int id) const
{
    const QString menu = menuPath();
    if (menu.isEmpty())
        return QStringLiteral("no tray menu");
    const QString service = m_watcher.registeredStatusNotifierItems().first().section(QLatin1Char('/'), 0, 0);
    QDBusMessage click = QDBusMessage::createMethodCall(
        service, menu, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    // The protocol wants an id, an event name, a variant and an unsigned time, so the 0 is wrapped
    // in a QDBusVariant and the time written 0u; plain integers would give the message another
    // signature.
    click << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    // Sent without waiting for a reply, so the empty result means sent, not handled: a test has to
    // wait for the effect it expects.
    m_bus.connection().call(click, QDBus::NoBlock);
    return QString();
}

} // namespace quorvane::test
