// The real `quorvane` executable on an X server with a window manager, on a session bus of its own
// where the test plays the desktop's tray host, and, where the moment of a hand-over matters, the
// running instance over its lock and socket.
#include "DesktopSession.h"
#include "LoopbackHttpServer.h"
#include "platform/network/InstanceHandOver.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <QtTest>
#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace quorvane::test;

namespace {

const QString kRosaceTitle = QStringLiteral("Quorvane — rosace");
const QString kToastTitle = QStringLiteral("Quorvane — message");
const QString kNoTrayNotice = QStringLiteral("Quorvane tourne sans icône : ce bureau n'a pas de zone de "
                                             "notification.");

// The desktop's file manager on the session bus, recording the folders it is asked to show.
class ShowingFileManager final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public slots:
    void ShowFolders(const QStringList& uris, const QString&) { shown.append(uris); }
};

// The libraries that decode videos, PDFs, scanned text and uncommon pictures, and Tracker's, which
// nothing at start needs, that the process `pid` has loaded.
QStringList heavyLibrariesLoaded(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(maps unreadable)")};
    static const QStringList heavy{
        QStringLiteral("libavformat"), QStringLiteral("libavcodec"),   QStringLiteral("libswscale"),
        QStringLiteral("libpoppler"),  QStringLiteral("libtesseract"), QStringLiteral("liblept"),
        QStringLiteral("libheif"),     QStringLiteral("libraw"),       QStringLiteral("libOpenEXR"),
        QStringLiteral("libopenjp2"),  QStringLiteral("libexiv2"),     QStringLiteral("libtracker-sparql")};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString file = QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1)).section(u'/', -1);
        for (const QString& name : heavy)
            if (file.startsWith(name) && !found.contains(file))
                found.append(file);
    }
    return found;
}

// A desktop service that takes every call and never answers one.
class SilentService final : public QDBusVirtualObject
{
public:
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
    QString introspect(const QString&) const override { return {}; }
};

const QString kUnanswered = QStringLiteral("Quorvane est déjà lancée mais n'a pas répondu à la demande.");

// The line the instance writes for a selection of `count` paths it was handed.
QRegularExpression selectionReceived(int count)
{
    return QRegularExpression(
        QStringLiteral("Sélection reçue du gestionnaire de fichiers : %1 élément\\(s\\)").arg(count));
}

// A message of the instance's protocol: each payload after its 4-byte big-endian length, then an
// empty frame.
QByteArray frames(const QList<QByteArray>& payloads)
{
    QByteArray message;
    for (const QByteArray& payload : payloads + QList<QByteArray>{QByteArray()}) {
        char length[4];
        qToBigEndian(quint32(payload.size()), length);
        message += QByteArray(length, 4) + payload;
    }
    return message;
}

// The instance's lock, held by the test as a start of the application holds it; released when the
// object goes.
class HeldLock
{
public:
    explicit HeldLock(const QString& folder)
    {
        QDir().mkpath(folder);
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_fd = ::open(QFile::encodeName(folder + QStringLiteral("/instance.lock")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &whole) != 0)
            release();
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool isHeld() const { return m_fd >= 0; }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// The window manager held back (stopped) until the object goes or it is let go.
class HeldWindowManager
{
public:
    HeldWindowManager()
        : m_pid(pid_t(qEnvironmentVariableIntValue("QUORVANE_X11_WM_PID")))
    {
        if (m_pid > 0 && ::kill(m_pid, SIGSTOP) != 0)
            m_pid = 0;
    }
    ~HeldWindowManager() { release(); }
    HeldWindowManager(const HeldWindowManager&) = delete;
    HeldWindowManager& operator=(const HeldWindowManager&) = delete;

    bool isHeld() const { return m_pid > 0; }
    void release()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
};

} // namespace

class ApplicationX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<DesktopSession> m_session;
    LoopbackHttpServer m_server;

    // The catalogue the program reads, of three models, the embedding model served one byte a
    // second; the folder in the home where its partial file grows.
    QString serveTheModelSlowly()
    {
        QJsonArray entries;
        for (const auto& [name, fill] : {std::pair{QStringLiteral("embedding.gguf"), 'e'},
                                         std::pair{QStringLiteral("language.gguf"), 'l'},
                                         std::pair{QStringLiteral("projector.gguf"), 'p'}}) {
            const QByteArray body(64 * 1024, fill);
            LoopbackHttpServer::Route route = LoopbackHttpServer::Route::serving(body);
            if (fill == 'e')
                route.bytesPerSecond = 1;
            m_server.serve(QLatin1Char('/') + name, route);
            entries.append(QJsonObject{
                {QStringLiteral("name"), name},
                {QStringLiteral("source"), m_server.url(QLatin1Char('/') + name).toString()},
                {QStringLiteral("size"), body.size()},
                {QStringLiteral("sha256"),
                 QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex())}});
        }
        const QString catalogue = m_session->tree().path(QStringLiteral("catalogue.json"));
        QFile file(catalogue);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(QJsonDocument(entries).toJson());
        m_session->setVariable(QStringLiteral("QUORVANE_MODEL_CATALOGUE"), catalogue);
        return m_session->tree().path(QStringLiteral("home/.local/share/Quorvane"));
    }

    // The size of the model's partial file in `folder`, -1 when there is none.
    static qint64 partialSize(const QString& folder)
    {
        const QStringList partials =
            QDir(folder).entryList({QStringLiteral("embedding.gguf.*.partial")}, QDir::Files);
        return partials.isEmpty() ? -1 : QFileInfo(folder + QLatin1Char('/') + partials.first()).size();
    }

    QProcessEnvironment environment() const { return m_session->environment(); }
    std::unique_ptr<Quorvane> startWithTray() { return m_session->startWithTray(); }
    QString runSecond(const QStringList& arguments) const { return m_session->runSecond(arguments); }
    static QString quitBySigterm(Quorvane& first) { return DesktopSession::quitBySigterm(first); }

    QString instanceFolder() const { return m_session->tree().path(QStringLiteral("runtime/quorvane")); }
    // Whether a process holds the instance's lock, which a start takes before it starts up.
    bool lockIsHeld() const
    {
        return quorvane::platform::InstanceHandOver::isLocked(
            QFile::encodeName(instanceFolder() + QStringLiteral("/instance.lock")).toStdString());
    }

    // `count` files of the desktop, for one start's selection.
    QStringList files(const QString& prefix, int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << m_session->tree().file(QStringLiteral("home/Bureau/%1-%2.txt").arg(prefix).arg(i));
        return paths;
    }

    // The trail of the panels and of the keyboard's moves, on the instance's standard error.
    void followPanels()
    {
        m_session->setVariable(QStringLiteral("QT_LOGGING_RULES"),
                               QStringLiteral("quorvane.panneaux.debug=true;quorvane.touches.debug=true"));
    }

    // Once the instance, with the rosette shown, has asked the window manager held back for the
    // rosette's keyboard or waits to ask it, lets the window manager go: only then does the window
    // manager map the main window the instance opened, and Qt asks it to activate that window only
    // once it is mapped. What went wrong, or nothing.
    static QString releaseOnceTheRosetteIsShown(Quorvane& instance, HeldWindowManager& windowManager)
    {
        const QRegularExpression asked(
            QStringLiteral("hand to|\"%1\" asks for the keyboard once").arg(kRosaceTitle));
        if (!writes(instance, asked))
            return QStringLiteral("no rosette: ") + instance.describe();
        windowManager.release();
        return {};
    }

    // Once the main window has had the keyboard (as the instance read it from the X server), the
    // rosette has it and keeps it; Escape, typed on the keyboard, then closes the rosette. What went
    // wrong, or nothing.
    static QString rosetteKeepsKeyboard(Quorvane& instance)
    {
        const auto afterMain = [&] {
            const QStringList mains = visibleWindows(QStringLiteral("Quorvane"));
            return mains.size() == 1 &&
                   instance.standardError().contains(QStringLiteral("focus in %1 ").arg(mains.first())) &&
                   hasKeyboard(kRosaceTitle);
        };
        // What the rosette went through, which a whole trail would leave out of a failure's message.
        const auto rosetteTrail = [&] {
            return instance.standardError().split(u'\n').filter(kRosaceTitle).join(u'\n');
        };
        if (!QTest::qWaitFor(afterMain, kStartTimeoutMs))
            return QStringLiteral("the rosette did not have the keyboard after the main window:\n") +
                   rosetteTrail();
        for (int i = 0; i < 10; ++i) {
            QTest::qWait(70);
            if (!hasKeyboard(kRosaceTitle))
                return QStringLiteral("the rosette lost the keyboard:\n") + rosetteTrail();
        }
        if (!runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}) ||
            !QTest::qWaitFor([] { return visibleWindows(kRosaceTitle).isEmpty(); }, kStartTimeoutMs))
            return QStringLiteral("Escape left the rosette: ") + instance.describe();
        return {};
    }

    // Waits for the instance to write the line, or to end.
    static bool writes(Quorvane& instance, const QRegularExpression& line)
    {
        return QTest::qWaitFor(
                   [&] { return instance.standardError().contains(line) || !instance.isRunning(); },
                   kStartTimeoutMs) &&
               instance.standardError().contains(line);
    }

private slots:
    void initTestCase()
    {
        const QString missing = missingDesktop();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    void init()
    {
        m_session = std::make_unique<DesktopSession>();
        QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
    }

    void cleanup() { m_session.reset(); }

    // One instance in the tray serves every later start: the rosette opens at the pointer and
    // closes again, a plain start shows the main window, files handed over leave it running, and
    // SIGTERM ends it.
    void laterStartsGoToTheRunningInstance()
    {
        QVERIFY(m_session->watcher().registerOn(m_session->bus().connection()));
        const std::unique_ptr<Quorvane> first = startWithTray();
        QVERIFY(first);
        const QStringList items = m_session->watcher().registeredStatusNotifierItems();
        QCOMPARE(items.size(), 1);
        const QString itemService = items.first().section(QLatin1Char('/'), 0, 0);
        QCOMPARE(m_session->bus().connection().interface()->servicePid(itemService).value(),
                 uint(first->pid()));
        // Started to the tray without loading what only a conversion, a preview or a text
        // extraction needs: those are opened on first use.
        QCOMPARE(heavyLibrariesLoaded(first->pid()), QStringList());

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
        QVERIFY(screenshot(QStringLiteral("application_x11-rosace")));

        QCOMPARE(runSecond({QStringLiteral("--rosace")}), QString());
        QVERIFY(QTest::qWaitFor([] { return visibleWindows(kRosaceTitle).isEmpty(); }, kStartTimeoutMs));
        QCOMPARE(heavyLibrariesLoaded(first->pid()), QStringList());

        QVERIFY(visibleWindows(QStringLiteral("Quorvane")).isEmpty());
        QCOMPARE(runSecond({}), QString());
        QVERIFY(first->isRunning());
        QVERIFY(
            QTest::qWaitFor([] { return visibleWindows(QStringLiteral("Quorvane")).size() == 1; }, 10000));
        // Once more: the same window, brought forward, not a second one.
        QCOMPARE(runSecond({}), QString());
        QTest::qWait(500);
        QCOMPARE(visibleWindows(QStringLiteral("Quorvane")).size(), 1);
        // The help says what such a start does.
        QProcess help;
        help.setProcessEnvironment(m_session->environment());
        help.start(QStringLiteral(QUORVANE_BINARY), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(kStartTimeoutMs));
        const QString usage = QString::fromUtf8(help.readAllStandardOutput());
        QVERIFY2(usage.contains(QStringLiteral("déjà lancée, elle ouvre sa fenêtre principale")),
                 qPrintable(usage));
        QCOMPARE(m_session->watcher().registeredStatusNotifierItems(), items);

        QCOMPARE(runSecond({m_session->tree().file(QStringLiteral("Bureau/facture.pdf"))}), QString());
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return first->standardError().contains(QStringLiteral("Sélection reçue")); }, 10000),
            qPrintable(first->standardError()));

        QCOMPARE(quitBySigterm(*first), QString());
        QVERIFY2(!first->standardError().contains(kNoTrayNotice), qPrintable(first->standardError()));
    }

    // The picked name is not UTF-8 and its replacement-character twin lies beside it: the hand-over
    // travels as its bytes and is refused with its reason, the file's name, instead of opening the
    // twin. Picked beside another file in the home folder, it travels as its bytes and the rosette
    // opens on both.
    void aNameThatIsNotUtf8NeverBecomesItsTwin()
    {
        QVERIFY(m_session->watcher().registerOn(m_session->bus().connection()));
        const std::unique_ptr<Quorvane> first = startWithTray();
        QVERIFY(first);
        const QString folder = m_session->tree().folder(QStringLiteral("home/Bad"));
        m_session->tree().file(QStringLiteral("home/Bad/facture\uFFFD.pdf"));
        const QByteArray picked = QFile::encodeName(folder) + "/facture\xFF.pdf";
        const int fd = ::creat(picked.constData(), 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        // Removed by its bytes: the temporary tree's own removal goes through names it cannot spell.
        const auto removePicked = qScopeGuard([&picked] { ::unlink(picked.constData()); });
        QProcess second;
        second.setProcessEnvironment(environment());
        // The shell hands the raw byte on, as a file manager does.
        second.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("exec \"$0\" -- \"$1/facture$(printf '\\377').pdf\""),
                      QStringLiteral(QUORVANE_BINARY), folder});
        // The bus is served meanwhile: the running instance may call the tray host.
        QVERIFY(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, kStartTimeoutMs));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(
            writes(*first, QRegularExpression(QStringLiteral(
                               "Sélection reçue du gestionnaire de fichiers : 1 élément\\(s\\), dont 1 au "
                               "nom qui n'est pas de l'UTF-8"))),
            qPrintable(first->describe()));
        QVERIFY2(
            writes(*first, QRegularExpression(QStringLiteral(
                               "Sélection refusée : Un nom choisi n'est pas lisible .* Renomme ce fichier"))),
            qPrintable(first->describe()));
        QVERIFY(visibleWindows(kRosaceTitle).isEmpty());

        const QString desk = m_session->tree().folder(QStringLiteral("home/Latin"));
        m_session->tree().file(QStringLiteral("home/Latin/ok.txt"));
        const QByteArray beside = QFile::encodeName(desk) + "/caf\xe9.txt";
        const int besideFd = ::creat(beside.constData(), 0600);
        QVERIFY(besideFd >= 0);
        ::close(besideFd);
        const auto removeBeside = qScopeGuard([&beside] { ::unlink(beside.constData()); });
        Quorvane third(environment(), QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"),
                        QStringLiteral("exec \"$0\" -- \"$1/caf$(printf '\\351').txt\" \"$1/ok.txt\""),
                        QStringLiteral(QUORVANE_BINARY), desk});
        QVERIFY2(third.finishes(), qPrintable(third.describe()));
        QVERIFY2(third.endedCleanly(), qPrintable(third.describe()));
        QVERIFY2(writes(*first,
                        QRegularExpression(QStringLiteral(
                            "Sélection reçue du gestionnaire de fichiers : 2 élément\\(s\\), dont 1 au nom "
                            "qui n'est pas de l'UTF-8"))),
                 qPrintable(first->describe()));
        QVERIFY(QTest::qWaitFor([] { return !visibleWindows(kRosaceTitle).isEmpty(); }, kStartTimeoutMs));
        QCOMPARE(quitBySigterm(*first), QString());
    }

    // What a context action passes reaches the running instance as the person picked it: a name
    // that Qt would take for one of its resources, from a program that hands it over alone; a
    // relative name from a folder the system cannot tell, a name that is not UTF-8 and a path that
    // is not there are refused with their reasons.
    void contextActionsReachTheInstance_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("line");
        const QString received = selectionReceived(1).pattern();
        const QString refused = QStringLiteral("Sélection refusée .*relatif");
        QTest::newRow("a name that begins with a colon")
            << QStringLiteral("cd \"$1/home/Bureau\" && exec \"$0\" -- :memo.txt") << received;
        QTest::newRow("by the launcher alone")
            << QStringLiteral("mkdir \"$1/alone\" && cp \"$0\" \"$1/alone/quorvane\" && exec "
                              "\"$1/alone/quorvane\" -- \"$1/home/Bureau/:memo.txt\"")
            << received;
        // Neither the home folder (with its final slash or without) nor the root is unreadable or
        // elsewhere: the first is no place to tidy at once, the second lies outside.
        const QString wholeHome =
            QStringLiteral("Sélection refusée : Quorvane ne range pas ton dossier personnel d'un coup");
        QTest::newRow("the home folder") << QStringLiteral("exec \"$0\" -- \"$HOME\"") << wholeHome;
        QTest::newRow("the home folder with its slash")
            << QStringLiteral("exec \"$0\" -- \"$HOME/\"") << wholeHome;
        QTest::newRow("the root") << QStringLiteral("exec \"$0\" -- /")
                                  << QStringLiteral(
                                         "Sélection refusée : Quorvane ne range que .* : « / » est ailleurs");
        // What is unreadable is named: the folder on the path of a file whose own name is fine, or the
        // folder handed over itself; a path that is not there is refused as missing.
        const QString unreadable =
            QStringLiteral("d=\"$1/home/T/dossier-$(printf '\\351')\" && mkdir -p \"$d\" && ");
        QTest::newRow("from a folder whose name is not UTF-8")
            << unreadable + QStringLiteral(": > \"$d/dedans.txt\" && cd \"$d\" && exec \"$0\" -- dedans.txt")
            << QStringLiteral("Sélection refusée : Le nom du dossier « dossier-\uFFFD », sur le chemin");
        QTest::newRow("that folder alone")
            << unreadable + QStringLiteral("exec \"$0\" -- \"$d\"")
            << QStringLiteral("Sélection refusée : Le nom du dossier « dossier-\uFFFD » n'est pas lisible");
        QTest::newRow("a file that is not there")
            << QStringLiteral("exec \"$0\" -- \"$HOME/Messy/gone-1.pdf\"")
            << QStringLiteral("Sélection refusée : « .*/Messy/gone-1.pdf » est introuvable");
        QTest::newRow("from a removed folder")
            << QStringLiteral(
                   "mkdir \"$1/gone\" && cd \"$1/gone\" && rmdir \"$1/gone\" && exec \"$0\" -- a.txt")
            << refused;
        QTest::newRow("from a folder longer than PATH_MAX")
            << QStringLiteral("mkdir \"$1/deep\" && cd \"$1/deep\" || exit 9\n"
                              "part=$(printf '%0200d' 0)\n"
                              "for i in $(seq 22); do mkdir \"$part\" && cd -P \"$part\" || exit 9; done\n"
                              "exec \"$0\" -- a.txt")
            << refused;
    }
    void contextActionsReachTheInstance()
    {
        QFETCH(QString, script);
        QFETCH(QString, line);
        QVERIFY(m_session->watcher().registerOn(m_session->bus().connection()));
        const std::unique_ptr<Quorvane> first = startWithTray();
        QVERIFY(first);
        m_session->tree().file(QStringLiteral("home/Bureau/:memo.txt"));
        const QString root = m_session->tree().path();
        // A tree deeper than PATH_MAX, and names that are not UTF-8, are more than the temporary
        // folder's removal can reach.
        const auto removeDeep = qScopeGuard([&root] {
            QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), root + QStringLiteral("/deep"),
                                                     root + QStringLiteral("/home/T")});
        });
        Quorvane second(environment(), QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), script, QStringLiteral(QUORVANE_BINARY), root});
        QVERIFY2(second.finishes(), qPrintable(second.describe()));
        QVERIFY2(second.endedCleanly(), qPrintable(second.describe()));
        QVERIFY2(writes(*first, QRegularExpression(line)), qPrintable(first->describe()));
        QCOMPARE(quitBySigterm(*first), QString());
    }

    // A folder handed over while the rosette is open on another: a toast says why, and the rosette
    // keeps its folder and the keyboard, so that the keys the person goes on with are its own.
    void aHandOverOverTheRosetteSaysWhy()
    {
        QVERIFY(m_session->watcher().registerOn(m_session->bus().connection()));
        const std::unique_ptr<Quorvane> first = startWithTray();
        QVERIFY(first);
        m_session->tree().file(QStringLiteral("home/Factures/mars.pdf"));
        m_session->tree().file(QStringLiteral("home/Photos/plage.jpg"));
        QCOMPARE(runSecond({QStringLiteral("--"), m_session->tree().path(QStringLiteral("home/Factures"))}),
                 QString());
        const auto rosetteHasKeyboard = [] {
            const std::optional<QString> active =
                runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
            return active && visibleWindows(kRosaceTitle).contains(active->trimmed());
        };
        QVERIFY2(QTest::qWaitFor(rosetteHasKeyboard, kStartTimeoutMs), qPrintable(first->describe()));

        QCOMPARE(runSecond({QStringLiteral("--"), m_session->tree().path(QStringLiteral("home/Photos"))}),
                 QString());
        QVERIFY2(writes(*first, QRegularExpression(QStringLiteral(
                                    "Sélection refusée : La rosace est déjà ouverte : ferme-la d'abord"))),
                 qPrintable(first->describe()));
        QVERIFY(QTest::qWaitFor([] { return !visibleWindows(kToastTitle).isEmpty(); }, kStartTimeoutMs));
        QVERIFY(rosetteHasKeyboard());
        QVERIFY(runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}));
        QVERIFY(QTest::qWaitFor([] { return visibleWindows(kRosaceTitle).isEmpty(); }, kStartTimeoutMs));
        QCOMPARE(quitBySigterm(*first), QString());
    }

    // Five starts at once over an instance folder left open to others (0755): the folder is closed
    // to others and its lock decides, so one instance runs and the four others hand over and end.
    void fiveStartsAtOnceOverAnOpenFolder()
    {
        const QString folder =
            m_session->tree().path(QStringLiteral("runtime")) + QStringLiteral("/quorvane");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther));
        std::vector<std::unique_ptr<Quorvane>> starts;
        for (int i = 0; i < 5; ++i)
            starts.push_back(std::make_unique<Quorvane>(environment(), QStringList{}));
        const auto ended = [&] {
            return std::count_if(starts.begin(), starts.end(),
                                 [](const auto& start) { return !start->isRunning(); });
        };
        QVERIFY(QTest::qWaitFor([&] { return ended() == 4; }, kStartTimeoutMs));
        QTest::qWait(500);
        QCOMPARE(ended(), 4);
        for (const auto& start : starts) {
            QVERIFY2(!start->standardError().contains(QStringLiteral("sans instance unique")),
                     qPrintable(start->describe()));
            if (!start->isRunning())
                QVERIFY2(start->endedCleanly(), qPrintable(start->describe()));
        }
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup),
                 QFile::Permissions());
        for (const auto& start : starts) {
            if (start->isRunning())
                QCOMPARE(quitBySigterm(*start), QString());
        }
    }

    // The first ordinary launch opens the first-run window once, at its size and centred; Escape
    // closes it, and the next launch goes straight to the tray.
    void firstLaunchOpensTheOnboardingOnce()
    {
        const QString title = QStringLiteral("Bienvenue dans Quorvane");
        m_session->forgetOnboarding();
        QVERIFY(m_session->watcher().registerOn(m_session->bus().connection()));
        std::unique_ptr<Quorvane> first = startWithTray();
        QVERIFY(first);
        QVERIFY2(QTest::qWaitFor([&] { return !visibleWindows(title).isEmpty(); }, kStartTimeoutMs),
                 qPrintable(first->describe()));
        const QStringList windows = visibleWindows(title);
        QCOMPARE(windows.size(), 1);
        const std::optional<QRect> geometry = windowGeometry(windows.first());
        QVERIFY(geometry);
        QCOMPARE(geometry->size(), QSize(960, 572));
        QTest::qWait(500);
        QVERIFY(screenshot(QStringLiteral("application_x11-onboarding")));
        QVERIFY(QSettings(m_session->settingsPath(), QSettings::IniFormat)
                    .value(QStringLiteral("priseEnMainMontree"))
                    .toBool());
        QVERIFY(runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windows.first(),
                         QStringLiteral("key"), QStringLiteral("Escape")}));
        QVERIFY(QTest::qWaitFor([&] { return visibleWindows(title).isEmpty(); }, 10000));
        QVERIFY(first->isRunning());
        QCOMPARE(quitBySigterm(*first), QString());

        first = startWithTray();
        QVERIFY(first);
        QTest::qWait(2000);
        QVERIFY(visibleWindows(title).isEmpty());
        QCOMPARE(quitBySigterm(*first), QString());
    }

    // Quitting while the model comes one byte a second ends the download and the process at once,
    // keeps the bytes received for the next start, and leaves the way free for that start.
    void quittingDuringASlowDownloadEndsAtOnce_data()
    {
        QTest::addColumn<bool>("fromTheTray");
        QTest::newRow("SIGTERM") << false;
        QTest::newRow("Quitter Quorvane") << true;
    }

    void quittingDuringASlowDownloadEndsAtOnce()
    {
        QFETCH(bool, fromTheTray);
        const qsizetype asked = m_server.requests().size();
        const QString models = serveTheModelSlowly();
        QVERIFY(!models.isEmpty());
        QVERIFY(m_session->watcher().registerOn(m_session->bus().connection()));
        std::unique_ptr<Quorvane> first = startWithTray();
        QVERIFY(first);
        QString download;
        for (const QString& row : m_session->openTrayMenu()) {
            if (row.startsWith(QStringLiteral("Télécharger ")) && row.contains(QStringLiteral("Quorvane AI")))
                download = row;
        }
        QVERIFY2(!download.isEmpty(), qPrintable(m_session->openTrayMenu().join(u" / ")));
        const QString chosen = m_session->chooseInTrayMenu(download);
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        const bool receiving = QTest::qWaitFor([&] { return partialSize(models) >= 2; }, 20000);
        QVERIFY2(receiving, qPrintable(QStringLiteral("asked %1 time(s) for \"%2\"; %3; %4")
                                           .arg(m_server.requests().size() - asked)
                                           .arg(download, QDir(models).entryList(QDir::Files).join(u", "),
                                                first->describe())));

        QElapsedTimer quitting;
        quitting.start();
        if (fromTheTray) {
            const QString quit = m_session->chooseInTrayMenu(QStringLiteral("Quitter Quorvane"));
            QVERIFY2(quit.isEmpty(), qPrintable(quit));
        } else {
            first->terminate();
        }
        // Two seconds are the promise; the margin is for a loaded machine and the sanitizers.
        if (!first->finishes(5000))
            QFAIL(qPrintable(QStringLiteral("still running %1 ms after the quit: %2\n%3")
                                 .arg(quitting.elapsed())
                                 .arg(first->describe(), first->threads())));
        qInfo("ended %lld ms after the quit", qint64(quitting.elapsed()));
        QVERIFY2(first->endedCleanly(), qPrintable(first->describe()));
        const qint64 kept = partialSize(models);
        QVERIFY2(kept >= 2, qPrintable(QString::number(kept)));

        // The next start is the instance, and its tray resumes after the bytes kept.
        first = startWithTray();
        QVERIFY(first);
        QString again;
        for (const QString& row : m_session->openTrayMenu()) {
            if (row.contains(QStringLiteral("Quorvane AI")) && !row.startsWith(QLatin1Char('(')))
                again = row;
        }
        QVERIFY2(!again.isEmpty(), qPrintable(m_session->openTrayMenu().join(u" / ")));
        const QString resumed = m_session->chooseInTrayMenu(again);
        QVERIFY2(resumed.isEmpty(), qPrintable(resumed));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().size(), asked + 2, 10000);
        QCOMPARE(m_server.requests().last().range, "bytes=" + QByteArray::number(kept) + "-");
        QCOMPARE(quitBySigterm(*first), QString());
    }

    // The tray's menu offers "Quitter Quorvane", and choosing it ends the application, also when the
    // tray host read the menu before a row came (here the file manager's offer, once the lookup of
    // the application that opens folders answers): the click names a row that stayed.
    void trayMenuQuits()
    {
        const QString answer = m_session->tree().path(QStringLiteral("answer"));
        const QString xdgMime = m_session->tree().file(
            QStringLiteral("bin/xdg-mime"),
            QStringLiteral(
                "#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.05; done\necho org.gnome.Nautilus.desktop\n")
                .arg(answer)
                .toUtf8());
        QVERIFY(QFile::setPermissions(xdgMime, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(m_session->watcher().registerOn(m_session->bus().connection()));
        const std::unique_ptr<Quorvane> first = startWithTray();
        QVERIFY(first);
        const QHash<QString, int> read = m_session->trayMenu();
        QVERIFY2(read.contains(QStringLiteral("Quitter Quorvane")), qPrintable(read.keys().join(u", ")));

        const QString offer =
            QStringLiteral("Activer « Ranger avec Quorvane » dans le gestionnaire de fichiers");
        QVERIFY(!read.contains(offer));
        QVERIFY(QFile(answer).open(QIODevice::WriteOnly));
        QVERIFY(QTest::qWaitFor([&] { return m_session->openTrayMenu().contains(offer); }, 20000));
        QCOMPARE(m_session->clickInTrayMenu(read.value(QStringLiteral("Quitter Quorvane"))), QString());
        if (!first->finishes(20000))
            QFAIL(qPrintable(QStringLiteral("still running after Quitter Quorvane: %1\n%2")
                                 .arg(first->describe(), first->threads())));
        QVERIFY2(first->endedCleanly(), qPrintable(first->describe()));
    }

    // The tray menu read over the bus as a panel reads it: the offer to install the context action
    // for the user's file manager installs it and goes, and "Ranger un dossier" → "Téléchargements"
    // shows the user's Downloads folder in the file manager and opens the rosette on it.
    void trayMenuInstallsTheActionAndTidiesAFolder()
    {
        TempTree& tree = m_session->tree();
        // The desktop's own Downloads folder, which a French desktop names "Téléchargements".
        const QString downloads = tree.folder(QStringLiteral("home/Téléchargements"));
        tree.file(QStringLiteral("home/Téléchargements/notes.txt"), "des notes\n");
        tree.file(QStringLiteral("home/Téléchargements/liste.csv"), "a;b\n1;2\n");
        tree.file(QStringLiteral("home/.config/user-dirs.dirs"),
                  "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
        // Folders open in Nautilus, as xdg-mime says.
        const QString xdgMime =
            tree.file(QStringLiteral("bin/xdg-mime"), "#!/bin/sh\necho org.gnome.Nautilus.desktop\n");
        QVERIFY(QFile::setPermissions(xdgMime, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        ShowingFileManager fileManager;
        QDBusConnection bus = m_session->bus().connection();
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        QVERIFY(m_session->watcher().registerOn(bus));
        const std::unique_ptr<Quorvane> first = startWithTray();
        QVERIFY(first);

        const QString offer =
            QStringLiteral("Activer « Ranger avec Quorvane » dans le gestionnaire de fichiers");
        const QStringList usual{
            QStringLiteral("Ranger le dossier au premier plan\tCtrl+Alt+Espace"),
            QStringLiteral("Chercher des fichiers\tCtrl+Alt+Maj+Espace"),
            QStringLiteral("Ranger un dossier ▸ Bureau | Téléchargements | Documents | — | Autre dossier…"),
            QStringLiteral("Télécharger le modèle de Quorvane AI (310 Mo)…"),
            QStringLiteral("—"),
            QStringLiteral("(Annuler le dernier rangement)"),
            QStringLiteral("—"),
            QStringLiteral("Ouvrir Quorvane…"),
            QStringLiteral("Réglages…"),
            QStringLiteral("—"),
            QStringLiteral("Quitter Quorvane")};
        // The offer comes once xdg-mime has answered, which is asked after the icon shows.
        QStringList menu;
        QVERIFY(QTest::qWaitFor(
            [&] {
                menu = m_session->openTrayMenu();
                return menu.contains(offer);
            },
            10000));
        QCOMPARE(menu, QStringList({offer, QStringLiteral("—")}) + usual);

        QCOMPARE(m_session->chooseInTrayMenu(offer), QString());
        const QString script =
            tree.path(QStringLiteral("home/.local/share/nautilus/scripts/Ranger avec Quorvane"));
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(script).isExecutable(); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return !m_session->openTrayMenu().contains(offer); }, 10000));

        QCOMPARE(m_session->chooseInTrayMenu(QStringLiteral("Téléchargements")), QString());
        QVERIFY2(QTest::qWaitFor([] { return !visibleWindows(kRosaceTitle).isEmpty(); }, kStartTimeoutMs),
                 qPrintable(first->describe()));
        QCOMPARE(fileManager.shown, QStringList{QUrl::fromLocalFile(downloads).toString(QUrl::FullyEncoded)});
        // The picture once the rosette is drawn, which a loaded machine may take a while to do: its
        // petals cover a good part of the screen, where the bare desktop has one colour.
        const QString shot = QStringLiteral("application_x11-menu-downloads");
        const auto drawn = [&shot] {
            if (!screenshot(shot))
                return false;
            const QImage screen(testOutputFolder() + QLatin1Char('/') + shot + QStringLiteral(".png"));
            int painted = 0;
            for (int y = 0; y < screen.height(); y += 4) {
                for (int x = 0; x < screen.width(); x += 4)
                    painted += screen.pixel(x, y) != screen.pixel(0, 0) ? 1 : 0;
            }
            // The petals of a rosette 528 pixels wide cover some 10 % of a 1280 × 1024 screen.
            return painted * 16 > screen.width() * screen.height() / 30;
        };
        bool isDrawn = false;
        for (int attempt = 0; attempt < 40 && !isDrawn; ++attempt) {
            // The bus calls to this process's doubles are answered meanwhile.
            QTest::qWait(300);
            isDrawn = drawn();
        }
        QVERIFY2(isDrawn,
                 "the rosette on Téléchargements was not drawn within 12 s: the picture shows the bare "
                 "desktop");
        QCOMPARE(quitBySigterm(*first), QString());
    }

    // Desktop services slow to answer hold nothing at start: with a portal that never answers and
    // the lookup of the folders' application still running, the tray icon shows and the rosette
    // asked for meanwhile opens; the lookup's answer is still taken when it comes.
    void silentServicesDoNotHoldTheStart()
    {
        SilentService portal;
        QDBusConnection bus = m_session->bus().connection();
        QVERIFY(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        const QString asked = m_session->tree().path(QStringLiteral("lookup-asked"));
        const QString trayShown = m_session->tree().path(QStringLiteral("tray-shown"));
        const QString answered = m_session->tree().path(QStringLiteral("lookup-answered"));
        // The application that opens folders, told only once the tray icon has shown.
        const QString xdgMime = m_session->tree().file(
            QStringLiteral("bin/xdg-mime"),
            QStringLiteral("#!/bin/sh\ntouch '%1'\nwhile [ ! -e '%2' ]; do sleep 0.05; done\n"
                           "touch '%3'\necho org.gnome.Nautilus.desktop\n")
                .arg(asked, trayShown, answered)
                .toUtf8());
        QVERIFY(QFile::setPermissions(xdgMime, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(m_session->watcher().registerOn(bus));

        QSignalSpy registered(&m_session->watcher(), &StatusNotifierWatcher::StatusNotifierItemRegistered);
        Quorvane first(environment(), {});
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(asked) || !first.isRunning(); }, kStartTimeoutMs),
                 qPrintable(first.describe()));
        QVERIFY(runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")}));
        QCOMPARE(runSecond({QStringLiteral("--rosace")}), QString());
        QVERIFY(QTest::qWaitFor([] { return !visibleWindows(kRosaceTitle).isEmpty(); }, kStartTimeoutMs));
        QVERIFY2(
            QTest::qWaitFor([&] { return !registered.isEmpty() || !first.isRunning(); }, kStartTimeoutMs) &&
                !registered.isEmpty(),
            qPrintable(first.describe()));
        // The lookup was still under way when the icon showed: it answers only now.
        QVERIFY(!QFile::exists(answered));
        QVERIFY(QFile(trayShown).open(QIODevice::WriteOnly));
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(answered); }, 10000),
                 "the lookup of the folders' application was given up before the tray icon showed");
        QCOMPARE(quitBySigterm(first), QString());
    }

    // An instance that holds the lock and takes the request but hangs up without acknowledging it:
    // the later start says so and ends, having sent its request once (a toggle sent twice would
    // undo itself).
    void anUnansweredRequestIsSentOnceAndReported()
    {
        HeldLock lock(instanceFolder());
        QVERIFY(lock.isHeld());
        QLocalServer server;
        QVERIFY(server.listen(instanceFolder() + QStringLiteral("/instance.sock")));
        int requests = 0;
        connect(&server, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket* peer = server.nextPendingConnection()) {
                ++requests;
                connect(peer, &QLocalSocket::readyRead, peer, [peer] {
                    peer->readAll();
                    peer->abort();
                    peer->deleteLater();
                });
            }
        });

        Quorvane second(environment(), {QStringLiteral("--rosace")});
        QVERIFY2(second.finishes(20000), qPrintable(second.describe()));
        QVERIFY2(!second.endedCleanly(), qPrintable(second.describe()));
        QVERIFY2(second.standardError().contains(kUnanswered), qPrintable(second.describe()));
        QCOMPARE(requests, 1);
    }

    // Five starts at once, each with a selection of its own size, a few times over: one becomes the
    // instance and every selection reaches it, the four others hand theirs over and end. In the
    // first round a start that took the lock holds it longer than an answer may take, and ends
    // without ever listening.
    void startsAtTheSameMomentAllReachTheOneInstance()
    {
        for (int round = 0; round < 3; ++round) {
            const QString context = QStringLiteral("round %1").arg(round);
            std::optional<HeldLock> slowStart;
            if (round == 0) {
                slowStart.emplace(instanceFolder());
                QVERIFY(slowStart->isHeld());
            }
            std::vector<std::unique_ptr<Quorvane>> starts;
            for (int i = 1; i <= 5; ++i)
                starts.push_back(std::make_unique<Quorvane>(
                    environment(), QStringList{QStringLiteral("--")} +
                                       files(QStringLiteral("r%1s%2").arg(round).arg(i), i)));
            const auto running = [&] {
                return std::count_if(starts.begin(), starts.end(),
                                     [](const auto& start) { return start->isRunning(); });
            };
            if (slowStart) {
                // Twice what an answer may take: none gives up while the lock is held.
                QTest::qWait(10000);
                QCOMPARE(running(), 5);
                slowStart.reset();
            }
            QVERIFY2(QTest::qWaitFor([&] { return running() <= 1; }, kStartTimeoutMs), qPrintable(context));
            QTest::qWait(500);
            QCOMPARE(running(), 1);
            Quorvane* instance = nullptr;
            for (const auto& start : starts) {
                if (start->isRunning())
                    instance = start.get();
                else
                    QVERIFY2(start->endedCleanly(),
                             qPrintable(context + QLatin1Char(' ') + start->describe()));
            }
            for (int i = 1; i <= 5; ++i)
                QVERIFY2(writes(*instance, selectionReceived(i)),
                         qPrintable(context + QStringLiteral(", selection of %1: ").arg(i) +
                                    instance->describe()));
            QCOMPARE(quitBySigterm(*instance), QString());
        }
    }

    // A start made while the instance is still starting up waits for it to listen, however long its
    // start-up takes, rather than giving up once the answer's limit is spent: here the instance's
    // start-up is held where it opens its settings, a pipe that the test opens at its other end only
    // later, as a slow disk would hold it. The settings then read as an empty file (Qt reads only a
    // file with a size, and closes a pipe at once), as at a first start.
    void aStartDuringALongStartUpIsAnswered()
    {
        const QString settings = m_session->settingsPath();
        QVERIFY(QFile::remove(settings));
        QVERIFY(::mkfifo(QFile::encodeName(settings).constData(), 0600) == 0);

        Quorvane first(environment(), QStringList{QStringLiteral("--")} + files(QStringLiteral("first"), 1));
        QVERIFY2(QTest::qWaitFor([&] { return lockIsHeld() || !first.isRunning(); }, kStartTimeoutMs),
                 qPrintable(first.describe()));
        QVERIFY2(first.isRunning(), qPrintable(first.describe()));
        Quorvane second(environment(),
                        QStringList{QStringLiteral("--")} + files(QStringLiteral("second"), 2));
        // It still waits past the five seconds a start gives an instance that listens to answer.
        QVERIFY2(!QTest::qWaitFor([&] { return !second.isRunning(); }, 8000), qPrintable(second.describe()));
        // The instance waits in its open of the pipe, which this open ends. Nothing is written: the
        // instance closes its end without reading, and a write could come after that close.
        int pipe = -1;
        QVERIFY(QTest::qWaitFor(
            [&] {
                pipe = ::open(QFile::encodeName(settings).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                return pipe >= 0;
            },
            kStartTimeoutMs));
        ::close(pipe);

        QVERIFY2(second.finishes(), qPrintable(second.describe()));
        QVERIFY2(second.endedCleanly(), qPrintable(second.describe()));
        QVERIFY2(writes(first, selectionReceived(1)), qPrintable(first.describe()));
        QVERIFY2(writes(first, selectionReceived(2)), qPrintable(first.describe()));
        QCOMPARE(quitBySigterm(first), QString());
    }

    // The instance is held up (stopped) while a start hands it a selection: the start gives up once
    // its time is over and says so, and the instance, running again, does not open that selection.
    // The person who tries again gets it once.
    void aStartThatGaveUpIsNotCarriedOut()
    {
        Quorvane first(environment(), QStringList{QStringLiteral("--")} + files(QStringLiteral("first"), 1));
        // Its own selection is opened from its event loop, which runs once it listens.
        QVERIFY2(writes(first, selectionReceived(1)), qPrintable(first.describe()));
        const QStringList picked = files(QStringLiteral("held"), 2);
        QCOMPARE(::kill(pid_t(first.pid()), SIGSTOP), 0);
        auto resume = qScopeGuard([&first] { ::kill(pid_t(first.pid()), SIGCONT); });
        Quorvane start(environment(), QStringList{QStringLiteral("--")} + picked);
        QVERIFY2(start.finishes(), qPrintable(start.describe()));
        QCOMPARE(start.exitCode(), 1);
        QVERIFY2(start.standardError().contains(kUnanswered), qPrintable(start.describe()));
        resume.dismiss();
        QCOMPARE(::kill(pid_t(first.pid()), SIGCONT), 0);

        // Running again, it reads the request and drops it unconfirmed.
        const QRegularExpression dropped(QStringLiteral("connexion abandonnée \\(demande non confirmée"));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return first.standardError().contains(dropped) ||
                                first.standardError().contains(selectionReceived(2)) || !first.isRunning();
                     },
                     kStartTimeoutMs),
                 qPrintable(first.describe()));
        QVERIFY2(!first.standardError().contains(selectionReceived(2)), qPrintable(first.describe()));
        QVERIFY2(first.standardError().contains(dropped), qPrintable(first.describe()));

        QCOMPARE(runSecond(QStringList{QStringLiteral("--")} + picked), QString());
        QVERIFY2(writes(first, selectionReceived(2)), qPrintable(first.describe()));
        QTest::qWait(500);
        QCOMPARE(first.standardError().count(selectionReceived(2)), 1);
        QCOMPARE(quitBySigterm(first), QString());
    }

    // The instance ends as a start reaches it: it closes the connection with the request unread, then
    // ends. The start waits for its lock, becomes the next instance and opens the selection.
    void aStartAsTheInstanceEndsBecomesTheNext()
    {
        std::optional<HeldLock> ending(std::in_place, instanceFolder());
        QVERIFY(ending->isHeld());
        // A socket of its own, which reads nothing unless told.
        const QByteArray socketPath = QFile::encodeName(instanceFolder() + QStringLiteral("/instance.sock"));
        const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
        QVERIFY(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
        QVERIFY(::listen(listening, 4) == 0);
        auto closeListening = qScopeGuard([listening] { ::close(listening); });
        const QStringList picked = files(QStringLiteral("fin"), 2);
        Quorvane start(environment(), QStringList{QStringLiteral("--")} + picked);

        // The request comes whole, and is left unread.
        pollfd waiting{listening, POLLIN, 0};
        QVERIFY2(QTest::qWaitFor([&] { return ::poll(&waiting, 1, 0) == 1 || !start.isRunning(); },
                                 kStartTimeoutMs),
                 qPrintable(start.describe()));
        const int peer = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        QVERIFY2(peer >= 0, qPrintable(start.describe()));
        const QByteArray request = frames({"quorvane 1", "ouvrir", picked[0].toUtf8(), picked[1].toUtf8()});
        QVERIFY(QTest::qWaitFor(
            [&] {
                QByteArray peeked(request.size(), '\0');
                return ::recv(peer, peeked.data(), std::size_t(peeked.size()), MSG_PEEK | MSG_DONTWAIT) ==
                       request.size();
            },
            kStartTimeoutMs));
        ::close(peer);
        closeListening.dismiss();
        ::close(listening);
        QVERIFY(::unlink(socketPath.constData()) == 0);
        QTest::qWait(300);
        QVERIFY2(start.isRunning(), qPrintable(start.describe()));
        ending.reset();

        QVERIFY2(writes(start, selectionReceived(2)), qPrintable(start.describe()));
        QCOMPARE(quitBySigterm(start), QString());
    }

    // An instance that holds its lock but sends its acknowledgement a byte a second: the start gives
    // up once the exchange's time has passed, whatever each byte's pace, says so, and sends its
    // request once.
    void aSlowAnswerIsBoundedAsAWhole()
    {
        HeldLock lock(instanceFolder());
        QVERIFY(lock.isHeld());
        QLocalServer server;
        QVERIFY(server.listen(instanceFolder() + QStringLiteral("/instance.sock")));
        const QByteArray acknowledgement = frames({"ok"});
        int requests = 0;
        int written = 0;
        QTimer pace;
        connect(&server, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket* peer = server.nextPendingConnection()) {
                ++requests;
                connect(&pace, &QTimer::timeout, peer, [&, peer] {
                    peer->readAll();
                    if (peer->state() == QLocalSocket::ConnectedState && written < acknowledgement.size() &&
                        peer->write(acknowledgement.mid(written, 1)) == 1 && peer->flush())
                        ++written;
                });
            }
        });
        pace.start(1000);

        Quorvane start(environment(), {QStringLiteral("--rosace")});
        QVERIFY2(start.finishes(), qPrintable(start.describe()));
        QCOMPARE(start.exitCode(), 1);
        QVERIFY2(start.standardError().contains(kUnanswered), qPrintable(start.describe()));
        QVERIFY2(written < acknowledgement.size(), qPrintable(QString::number(written)));
        QCOMPARE(requests, 1);
    }

    // Something listens on the socket but nobody holds the lock: no instance runs, so the start
    // becomes it, without sending its request to that socket.
    void aSocketWithoutTheLockIsNoInstance()
    {
        QVERIFY(QDir().mkpath(instanceFolder()));
        QVERIFY(QFile::setPermissions(instanceFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner));
        QLocalServer silent;
        QVERIFY(silent.listen(instanceFolder() + QStringLiteral("/instance.sock")));
        int connections = 0;
        connect(&silent, &QLocalServer::newConnection, this, [&connections] { ++connections; });
        Quorvane start(environment(), files(QStringLiteral("a"), 1));
        QVERIFY2(writes(start, selectionReceived(1)), qPrintable(start.describe()));
        QCOMPARE(connections, 0);
        QCOMPARE(quitBySigterm(start), QString());
    }

    void withoutTrayItSaysSoOnce_data()
    {
        QTest::addColumn<bool>("beforeMainActive");
        QTest::newRow("the rosette asked once the main window is active") << false;
        QTest::newRow("the rosette asked before the main window is active") << true;
    }

    // A desktop without a tray: the application runs all the same with its main window open, says
    // once how to reach it, and serves later starts: the rosette a later start asks for keeps the
    // keyboard over the main window, asked once the main window is active, or before the window
    // manager (held back) even mapped the main window, whose activation then comes after the rosette
    // was shown.
    void withoutTrayItSaysSoOnce()
    {
        QFETCH(bool, beforeMainActive);
        followPanels();
        std::optional<HeldWindowManager> windowManager;
        if (beforeMainActive) {
            windowManager.emplace();
            QVERIFY2(windowManager->isHeld(), "no window manager to hold (QUORVANE_X11_WM_PID)");
        }
        Quorvane first(environment(), {});
        QVERIFY2(
            QTest::qWaitFor([&] { return first.standardError().contains(kNoTrayNotice); }, kStartTimeoutMs),
            qPrintable(first.describe()));
        if (!beforeMainActive) {
            QVERIFY2(QTest::qWaitFor([] { return hasKeyboard(QStringLiteral("Quorvane")); }, kStartTimeoutMs),
                     qPrintable(first.describe()));
        }
        QCOMPARE(runSecond({QStringLiteral("--rosace")}), QString());
        if (windowManager) {
            const QString released = releaseOnceTheRosetteIsShown(first, *windowManager);
            QVERIFY2(released.isEmpty(), qPrintable(released));
        }
        const QString kept = rosetteKeepsKeyboard(first);
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
        QCOMPARE(quitBySigterm(first), QString());
        QCOMPARE(first.standardError().count(kNoTrayNotice), 1);
    }

    void aFirstStartWithoutTrayKeepsItsRosette_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::newRow("quorvane --rosace") << QStringLiteral("--rosace");
        QTest::newRow("quorvane -- folder") << QStringLiteral("--");
    }

    // Without a tray, a first start that asks for the rosette opens the main window as well, which
    // the window manager (held back) maps, and so Qt asks to activate, only after the rosette was
    // shown: the rosette keeps the keyboard all the same, on the folder it was handed.
    void aFirstStartWithoutTrayKeepsItsRosette()
    {
        QFETCH(QString, asked);
        followPanels();
        m_session->tree().file(QStringLiteral("home/Pommes/golden.txt"));
        const QString folder = m_session->tree().path(QStringLiteral("home/Pommes"));
        HeldWindowManager windowManager;
        QVERIFY2(windowManager.isHeld(), "no window manager to hold (QUORVANE_X11_WM_PID)");
        Quorvane first(environment(),
                       asked == QLatin1String("--") ? QStringList{asked, folder} : QStringList{asked});
        const QString released = releaseOnceTheRosetteIsShown(first, windowManager);
        QVERIFY2(released.isEmpty(), qPrintable(released));
        if (asked == QLatin1String("--"))
            QVERIFY2(writes(first, selectionReceived(1)), qPrintable(first.describe()));
        const QString kept = rosetteKeepsKeyboard(first);
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
        QVERIFY2(first.standardError().contains(kNoTrayNotice), qPrintable(first.describe()));
        QCOMPARE(quitBySigterm(first), QString());
    }
};

QTEST_GUILESS_MAIN(ApplicationX11Test)
#include "tst_application_x11.moc"
