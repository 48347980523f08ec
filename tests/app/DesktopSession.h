#pragma once

#include "PrivateSessionBus.h"
#include "StatusNotifierWatcher.h"
#include "TempTree.h"

#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <memory>
#include <optional>

namespace quorvane::test {

constexpr int kStartTimeoutMs = 60000;

// A `quorvane` process whose standard error is kept, for checks and for the failure report.
class Quorvane
{
public:
    Quorvane(const QProcessEnvironment& environment, const QStringList& arguments);
    // Another program that ends as `quorvane` (a shell that runs it from a folder of its making, a
    // copy of it elsewhere).
    Quorvane(const QProcessEnvironment& environment, const QString& program, const QStringList& arguments);
    ~Quorvane();

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // The exit code once it ended.
    int exitCode() const { return m_process.exitCode(); }
    qint64 pid() const { return m_process.processId(); }
    QString standardError() const { return m_stderr; }
    void terminate() { m_process.terminate(); }
    void kill() { m_process.kill(); }

    // Serves the bus meanwhile: the running instance may call the tray host while this one waits.
    bool finishes(int timeoutMs = kStartTimeoutMs);
    // Whether it ended by itself with code 0.
    bool endedCleanly() const;
    QString describe() const;
    // What each of its threads is doing, as gdb reads it (for a program that does not end when
    // told to); a line saying why when it cannot be read.
    QString threads() const;

private:
    QProcess m_process;
    QString m_stderr;
};

// Runs a helper program to its end; its standard output, or none when it failed.
std::optional<QString> runTool(const QString& program, const QStringList& arguments);
// The visible windows titled exactly `title`.
QStringList visibleWindows(const QString& title);
// The visible windows whose title begins with `start`.
QStringList visibleWindowsStartingWith(const QString& start);
std::optional<QRect> windowGeometry(const QString& window);
// The window the window manager gives the keyboard to, by its id; empty when none or unknown.
QString activeWindow();
// Whether the window titled `title` is the one the window manager gives the keyboard to.
bool hasKeyboard(const QString& title);
// Saves the whole screen as testOutputFolder()/<name>.png; whether it could.
bool screenshot(const QString& name);
// What the test's desktop lacks: no X display, or one of the programs the desktop tests drive
// (xdotool, import, dbus-daemon) or of `more`; empty when nothing is missing.
QString missingDesktop(const QStringList& more = {});

// A user of their own on the test's X display: a home, a runtime folder (0700, as the session
// makes it), a French desktop, a "bin" folder searched first for programs, and a private session
// bus where the test may play the tray host. The
// user has been through the first-run window already, unless the test forgets it.
class DesktopSession
{
public:
    DesktopSession();
    bool isValid() const { return m_bus.isValid(); }
    QString error() const { return m_bus.error(); }

    TempTree& tree() { return m_tree; }
    PrivateSessionBus& bus() { return m_bus; }
    StatusNotifierWatcher& watcher() { return m_watcher; }
    QProcessEnvironment environment() const;
    // The user defaults of the program in this home.
    QString settingsPath() const;
    // Makes the next start the user's first ordinary launch, which opens the first-run window.
    void forgetOnboarding();
    // One more variable of the program's environment ("XDG_CURRENT_DESKTOP", …).
    void setVariable(const QString& name, const QString& value) { m_variables.insert(name, value); }
    // The next starts have that variable as the test's own environment has it.
    void forgetVariable(const QString& name) { m_variables.remove(name); }

    // Starts the first instance and waits until its tray item is registered with the host (the
    // watcher, registered on the bus first).
    std::unique_ptr<Quorvane> startWithTray();
    // Runs a second `quorvane` with `arguments` to its end: what went wrong, or nothing.
    QString runSecond(const QStringList& arguments) const;
    // Sends SIGTERM to the first instance: what went wrong, or nothing.
    static QString quitBySigterm(Quorvane& first);
    // The labels of the tray menu's items by their ids (empty when the menu cannot be read).
    QHash<QString, int> trayMenu() const;
    // The tray menu as a host shows it once it has told the menu that it opens: its items in order,
    // "—" for a separator, "(…)" around an item that cannot be chosen, a submenu's items after its
    // label as "label ▸ item | item".
    QStringList openTrayMenu() const;
    // Chooses the tray menu's item with that label: what went wrong, or nothing.
    QString chooseInTrayMenu(const QString& label) const;
    // Sends a click to the tray menu's row of that identifier, as read earlier by trayMenu(); an
    // empty string once sent.
    QString clickInTrayMenu(int id) const;

private:
    QString menuPath() const;

    TempTree m_tree;
    QHash<QString, QString> m_variables;
    PrivateSessionBus m_bus;
    StatusNotifierWatcher m_watcher;
};

} // namespace quorvane::test
