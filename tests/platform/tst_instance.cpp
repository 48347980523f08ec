#include "DescriptorLimit.h"
#include "platform/network/InstanceClient.h"
#include "platform/network/InstanceFolder.h"
#include "platform/network/InstanceFrames.h"
#include "platform/network/InstanceServer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>
#include <future>
#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvane::platform;
using namespace std::chrono_literals;
using Command = InstanceRequest::Command;
using Result = InstanceClient::Result;
using FolderError = InstanceFolder::Error;

namespace {

constexpr uid_t nobody = 65534;

QByteArray encodedPath(const QString& path)
{
    return QFile::encodeName(path);
}

mode_t modeOf(const QString& path)
{
    struct stat status = {};
    ::lstat(encodedPath(path).constData(), &status);
    return status.st_mode & 07777;
}

// Waits for the result of a blocking call made on another thread while this thread serves.
template <typename T>
T whileServing(std::future<T> future)
{
    while (future.wait_for(0ms) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.get();
}

sockaddr_un addressOf(const QString& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = encodedPath(path);
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    return address;
}

// A socket that listens at the path and takes no connection by itself; -1 when it cannot.
int listeningAt(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A blocking socket connected to the path; -1 when it cannot connect.
int connectedTo(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The next `size` bytes the peer sends, fewer when it closes first or stays silent `limitMs`.
QByteArray readUpTo(int fd, qsizetype size, int limitMs = 10000)
{
    QByteArray bytes;
    QDeadlineTimer deadline(limitMs);
    while (bytes.size() < size) {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, int(deadline.remainingTime())) != 1)
            break;
        char buffer[256];
        const ssize_t count =
            ::recv(fd, buffer, std::min<std::size_t>(sizeof buffer, size - bytes.size()), 0);
        if (count <= 0)
            break;
        bytes.append(buffer, count);
    }
    return bytes;
}

// Whether the peer closed its end, within `limitMs`.
bool closedByPeer(int fd, int limitMs = 10000)
{
    pollfd readable{fd, POLLIN, 0};
    char byte;
    return ::poll(&readable, 1, limitMs) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

const QByteArray receipt = InstanceFrames::encode({InstanceRequest::receipt()});
const QByteArray confirmation = InstanceFrames::encode({InstanceRequest::confirmation()});

} // namespace

Q_DECLARE_METATYPE(std::optional<FolderError>)

class InstanceTest : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<InstanceServer> m_server;

    // This test case's folder claimed, and a server listening in it.
    bool serve(std::chrono::milliseconds requestTimeout = InstanceServer::defaultRequestTimeout)
    {
        if (InstanceServer::claim(m_folder) !=
            std::variant<InstanceServer::Role, FolderError>(InstanceServer::Role::primary))
            return false;
        m_server = std::make_unique<InstanceServer>(m_folder);
        m_server->setRequestTimeout(requestTimeout);
        return !m_server->listen();
    }

    Result deliver(const InstanceRequest& request, std::chrono::milliseconds timeout = 5s)
    {
        const QString folder = m_folder;
        return whileServing(std::async(std::launch::async,
                                       [=] { return InstanceClient::deliver(folder, request, timeout); }));
    }

    // Sends raw bytes and returns what the server answered before it hung up.
    QByteArray sendRaw(const QByteArray& bytes, bool hangUp = false)
    {
        QLocalSocket socket;
        socket.connectToServer(InstanceFolder::socketPath(m_folder));
        if (!socket.waitForConnected(2000))
            return "no connection";
        socket.write(bytes);
        socket.flush();
        if (hangUp)
            socket.disconnectFromServer();
        QByteArray answer;
        QDeadlineTimer deadline(5000);
        while (socket.state() != QLocalSocket::UnconnectedState && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            answer += socket.readAll();
        }
        answer += socket.readAll();
        return socket.state() == QLocalSocket::UnconnectedState ? answer : "still connected";
    }

    void checkStillServing()
    {
        QSignalSpy received(m_server.get(), &InstanceServer::requestReceived);
        QCOMPARE(deliver({Command::toggleSearch, {}}), Result::delivered);
        QCOMPARE(received.count(), 1);
    }

private slots:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_folder = m_dir->path() + QStringLiteral("/quorvane");
    }

    void cleanup()
    {
        m_server.reset();
        m_dir.reset();
    }

    void oneInstancePerFolder()
    {
        QVERIFY(!InstanceFolder::isClaimed(m_folder));
        // The folder comes out closed to others even under a mask that would take the owner's bits.
        const mode_t mask = ::umask(0277);
        const auto first = InstanceServer::claim(m_folder);
        ::umask(mask);
        QVERIFY(first == decltype(first)(InstanceServer::Role::primary));
        QCOMPARE(modeOf(m_folder), mode_t(0700));
        // The lock too stays writable by its owner, or no later start of another user than root
        // could open it to lock it.
        QCOMPARE(modeOf(InstanceFolder::lockPath(m_folder)), mode_t(0600));
        QVERIFY(InstanceFolder::isClaimed(m_folder));

        const auto second = InstanceServer::claim(m_folder);
        QVERIFY(second == decltype(second)(InstanceServer::Role::secondary));
        // Only the folder whose lock this process holds may have its socket replaced.
        InstanceServer other(m_dir->path());
        QCOMPARE(other.listen(), std::optional(InstanceServer::ListenError::notClaimed));
        InstanceServer same(m_folder + QLatin1Char('/'));
        QVERIFY(!same.listen());
    }

    void refusedFolders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<FolderError>>("error");
        QTest::addColumn<Result>("client");
        QTest::newRow("another user's")
            << "nobody" << std::optional(FolderError::wrongOwner) << Result::refused;
        QTest::newRow("a file") << "file" << std::optional(FolderError::notAFolder) << Result::refused;
        QTest::newRow("a link to a good folder")
            << "link" << std::optional(FolderError::notAFolder) << Result::refused;
        QTest::newRow("no parent") << "orphan" << std::optional(FolderError::cannotCreate)
                                   << Result::noInstance;
    }

    void refusedFolders()
    {
        QFETCH(QString, kind);
        QFETCH(std::optional<FolderError>, error);
        QFETCH(Result, client);
        const QByteArray path = encodedPath(m_folder);
        if (kind == "nobody") {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            QCOMPARE(::mkdir(path.constData(), 0700), 0);
            QCOMPARE(::chown(path.constData(), nobody, nobody), 0);
        } else if (kind == "file") {
            QFile file(m_folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == "link") {
            const QString target = m_dir->path() + QStringLiteral("/real");
            QCOMPARE(::mkdir(encodedPath(target).constData(), 0700), 0);
            QCOMPARE(::symlink(encodedPath(target).constData(), path.constData()), 0);
        } else {
            m_folder = m_dir->path() + QStringLiteral("/missing/quorvane");
        }

        const auto claimed = InstanceServer::claim(m_folder);
        QVERIFY(std::holds_alternative<FolderError>(claimed));
        QCOMPARE(std::get<FolderError>(claimed), *error);
        QVERIFY(!QFile::exists(InstanceFolder::lockPath(m_folder)));
        QCOMPARE(InstanceClient::deliver(m_folder, {Command::toggleRosette, {}}, 1s), client);
    }

    // A folder of the user's own with another mode (left open to others, or closed to its owner)
    // is closed to others and used: the lock then decides, and five starts at once give one
    // instance and four hand-overs.
    void wrongModeRepaired_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("open to others") << "0755";
        QTest::newRow("open to all") << "0777";
        QTest::newRow("closed to its owner") << "0500";
    }
    void wrongModeRepaired()
    {
        QFETCH(QString, mode);
        const QByteArray path = encodedPath(m_folder);
        QCOMPARE(::mkdir(path.constData(), 0700), 0);
        QCOMPARE(::chmod(path.constData(), mode.toUInt(nullptr, 8)), 0);
        std::vector<std::future<std::variant<InstanceServer::Role, FolderError>>> starts;
        for (int i = 0; i < 5; ++i)
            starts.push_back(
                std::async(std::launch::async, [this] { return InstanceServer::claim(m_folder); }));
        int primaries = 0;
        for (auto& start : starts) {
            const auto role = start.get();
            QVERIFY(std::holds_alternative<InstanceServer::Role>(role));
            primaries += std::get<InstanceServer::Role>(role) == InstanceServer::Role::primary;
        }
        QCOMPARE(primaries, 1);
        QCOMPARE(modeOf(m_folder), mode_t(0700));
    }

    void delivered_data()
    {
        QTest::addColumn<InstanceRequest>("request");
        QTest::newRow("plain start") << InstanceRequest{Command::activate, {}};
        QTest::newRow("rosette") << InstanceRequest{Command::toggleRosette, {}};
        QTest::newRow("search") << InstanceRequest{Command::toggleSearch, {}};
        QTest::newRow("paths") << InstanceRequest{Command::openPaths,
                                                  {QStringLiteral("/home/léa/Bureau/Facture n° 12.pdf"),
                                                   QStringLiteral("/home/léa/Bureau/写真 (1).jpg"),
                                                   QStringLiteral("/home/léa/Bureau/ espace en tête")}};
        InstanceRequest unreadable{Command::openPaths, {QStringLiteral("/home/léa/Bureau/ok.txt")}};
        unreadable.unreadablePaths = {"/home/l\xc3\xa9"
                                      "a/Bureau/caf\xe9.txt",
                                      "/home/l\xc3\xa9"
                                      "a/Bureau/\xff"};
        QTest::newRow("paths that are not UTF-8 beside another") << unreadable;
        QStringList many;
        for (int i = 0; i < InstanceRequest::maxPaths; ++i)
            many.append(
                QStringLiteral("/home/léa/Images/vacances/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        QTest::newRow("most paths") << InstanceRequest{Command::openPaths, many};
    }

    void delivered()
    {
        QFETCH(InstanceRequest, request);
        QVERIFY(serve());
        QSignalSpy received(m_server.get(), &InstanceServer::requestReceived);
        QCOMPARE(deliver(request), Result::delivered);
        QCOMPARE(received.count(), 1);
        QVERIFY(received.first().first().value<InstanceRequest>() == request);
    }

    void noInstance()
    {
        QCOMPARE(InstanceClient::deliver(m_folder, {}, 1s), Result::noInstance); // no folder yet
        // Something listens, but nobody holds the lock: no instance runs, whatever the socket does.
        QCOMPARE(::mkdir(encodedPath(m_folder).constData(), 0700), 0);
        QLocalServer silent;
        QVERIFY(silent.listen(InstanceFolder::socketPath(m_folder)));
        QCOMPARE(InstanceClient::deliver(m_folder, {}, 1s), Result::noInstance);
    }

    // An instance that holds the lock but listens only later than the exchange's limit (a start
    // slowed down by a loaded machine) still gets the request.
    void waitsForAnInstanceStillStarting()
    {
        QVERIFY(InstanceServer::claim(m_folder) ==
                decltype(InstanceServer::claim({}))(InstanceServer::Role::primary));
        auto pending = std::async(std::launch::async, [folder = m_folder] {
            return InstanceClient::deliver(folder, {Command::toggleRosette, {}}, 300ms);
        });
        QTest::qWait(1000);
        InstanceServer server(m_folder);
        QSignalSpy received(&server, &InstanceServer::requestReceived);
        QVERIFY(!server.listen());
        QCOMPARE(whileServing(std::move(pending)), Result::delivered);
        QCOMPARE(received.count(), 1);
    }

    // A process that holds the lock and never listens (stopped, or its socket could not open) is
    // waited for a bounded time, then the start says it was not answered.
    void anInstanceThatNeverListensIsWaitedForABoundedTime()
    {
        QVERIFY(InstanceServer::claim(m_folder) ==
                decltype(InstanceServer::claim({}))(InstanceServer::Role::primary));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(InstanceClient::deliver(m_folder, {Command::toggleRosette, {}}, 300ms, 700ms),
                 Result::timedOut);
        QVERIFY2(clock.elapsed() >= 700 && clock.elapsed() < 5000,
                 qPrintable(QString::number(clock.elapsed())));
    }

    // An instance that ends closes the connections it has not read: its sender learns that nobody
    // took the request (a reset, not a hang-up), and the socket goes.
    void anEndingInstanceTakesNoRequest()
    {
        QVERIFY(serve());
        QSignalSpy received(m_server.get(), &InstanceServer::requestReceived);
        const int fd = connectedTo(InstanceFolder::socketPath(m_folder));
        QVERIFY(fd >= 0);
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        const QByteArray request =
            InstanceFrames::encode(InstanceRequest{Command::toggleRosette, {}}.toFrames());
        QCOMPARE(::send(fd, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL),
                 ssize_t(request.size()));
        m_server->close();
        char answer[16];
        const ssize_t count = ::recv(fd, answer, sizeof answer, 0);
        const int error = errno;
        QCOMPARE(count, ssize_t(-1));
        QCOMPARE(error, ECONNRESET);
        QTest::qWait(50);
        QCOMPARE(received.count(), 0);
        QVERIFY(!QFile::exists(InstanceFolder::socketPath(m_folder)));
    }

    // The instance that ends closes the connection with the request unread, or with its
    // confirmation unread: it carried nothing out. The start waits for the lock and hands the
    // request, once, to the instance that listens next.
    void aRequestLeftUnreadGoesToTheNextInstance_data()
    {
        QTest::addColumn<bool>("confirmationUnread");
        QTest::newRow("the request unread") << false;
        QTest::newRow("its confirmation unread") << true;
    }
    void aRequestLeftUnreadGoesToTheNextInstance()
    {
        QFETCH(bool, confirmationUnread);
        QVERIFY(InstanceServer::claim(m_folder) ==
                decltype(InstanceServer::claim({}))(InstanceServer::Role::primary));
        const QString socketPath = InstanceFolder::socketPath(m_folder);
        const int ending = listeningAt(socketPath);
        QVERIFY(ending >= 0);
        auto pending = std::async(std::launch::async, [folder = m_folder] {
            return InstanceClient::deliver(folder, {Command::toggleSearch, {}}, 2s);
        });
        const QByteArray request =
            InstanceFrames::encode(InstanceRequest{Command::toggleSearch, {}}.toFrames());
        pollfd waiting{ending, POLLIN, 0};
        QCOMPARE(::poll(&waiting, 1, 10000), 1);
        const int taken = ::accept4(ending, nullptr, nullptr, SOCK_CLOEXEC);
        QVERIFY(taken >= 0);
        QByteArray unread = request;
        if (confirmationUnread) {
            QCOMPARE(readUpTo(taken, request.size()), request);
            QCOMPARE(::send(taken, receipt.constData(), std::size_t(receipt.size()), MSG_NOSIGNAL),
                     ssize_t(receipt.size()));
            unread = confirmation;
        }
        // The whole of it has come, and stays unread.
        QVERIFY(QTest::qWaitFor(
            [&] {
                QByteArray peeked(unread.size(), '\0');
                return ::recv(taken, peeked.data(), std::size_t(peeked.size()), MSG_PEEK | MSG_DONTWAIT) ==
                           unread.size() &&
                       peeked == unread;
            },
            10000));
        ::close(taken);
        ::close(ending);
        QVERIFY(QFile::remove(socketPath));
        QTest::qWait(300);
        QCOMPARE(pending.wait_for(0ms), std::future_status::timeout);

        InstanceServer next(m_folder);
        QSignalSpy received(&next, &InstanceServer::requestReceived);
        QVERIFY(!next.listen());
        QCOMPARE(whileServing(std::move(pending)), Result::delivered);
        QCOMPARE(received.count(), 1);
    }

    // The instance carries a request out only once its sender, still waiting, confirms it after the
    // receipt: a sender that hung up without confirming gave up and said the request was not
    // answered. The wait for the confirmation is bounded, and holds nothing else up.
    void onlyAConfirmedRequestIsCarriedOut_data()
    {
        QTest::addColumn<QString>("after"); // what the sender does after the receipt
        QTest::addColumn<int>("carriedOut");
        QTest::addColumn<QString>("log");
        QTest::newRow("hangs up") << "hang up" << 0 << "son expéditeur y a renoncé";
        QTest::newRow("stays silent") << "nothing" << 0 << "non confirmée à temps";
        QTest::newRow("answers something else") << "other" << 0 << "réponse inconnue";
        QTest::newRow("confirms") << "confirm" << 1 << "";
        QTest::newRow("confirms and hangs up") << "confirm, hang up" << 1 << "";
        // The confirmation came in time, but the instance reads it only after its wait is over (it
        // was held up meanwhile).
        QTest::newRow("confirms while the instance is held up") << "confirm, hold" << 1 << "";
    }
    void onlyAConfirmedRequestIsCarriedOut()
    {
        QFETCH(QString, after);
        QFETCH(int, carriedOut);
        QFETCH(QString, log);
        constexpr auto bound = 300ms;
        QVERIFY(serve());
        m_server->setConfirmationTimeout(bound);
        QSignalSpy received(m_server.get(), &InstanceServer::requestReceived);
        if (!log.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^Instance : connexion abandonnée \\(.*%1")
                                                        .arg(QRegularExpression::escape(log))));
        int fd = connectedTo(InstanceFolder::socketPath(m_folder));
        QVERIFY(fd >= 0);
        const auto closeFd = qScopeGuard([&fd] {
            if (fd >= 0)
                ::close(fd);
        });
        const InstanceRequest request{Command::openPaths, {QStringLiteral("/home/léa/Bureau/facture.pdf")}};
        const QByteArray sent = InstanceFrames::encode(request.toFrames());
        QCOMPARE(::send(fd, sent.constData(), std::size_t(sent.size()), MSG_NOSIGNAL), ssize_t(sent.size()));
        // Once the instance has answered, it has still done nothing with the request.
        QVERIFY(QTest::qWaitFor(
            [&] {
                char byte;
                return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
            },
            10000));
        QCOMPARE(received.count(), 0);
        QCOMPARE(readUpTo(fd, receipt.size()), receipt);

        const auto send = [&fd](const QByteArray& bytes) {
            return ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
        };
        if (after.startsWith(QStringLiteral("confirm")))
            QVERIFY(send(confirmation));
        if (after == "other")
            QVERIFY(send(InstanceFrames::encode({"ok"})));
        if (after.endsWith(QStringLiteral("hang up"))) {
            ::close(fd);
            fd = -1;
        }
        if (after.endsWith(QStringLiteral("hold")))
            QThread::msleep(2 * bound.count());
        // Past the bound, whatever the sender did.
        QTest::qWait(int(3 * bound.count()));
        QCOMPARE(received.count(), carriedOut);
        if (carriedOut)
            QVERIFY(received.first().first().value<InstanceRequest>() == request);
        // The instance closes the connection either way: a confirmed sender learns that it was read.
        if (fd >= 0)
            QVERIFY(closedByPeer(fd));
        checkStillServing();
    }

    // A start confirms a request only within its deadline: past it, it has given up and closes
    // without confirming. An instance of an earlier version, which acknowledges the request having
    // carried it out, is not sent the confirmation.
    void aStartConfirmsWithinItsDeadline_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("delayMs"); // before the answer; the start waits 500 ms
        QTest::addColumn<Result>("result");
        QTest::addColumn<QByteArray>("confirmed");
        QTest::newRow("receipt in time") << receipt << 0 << Result::delivered << confirmation;
        QTest::newRow("receipt too late") << receipt << 1000 << Result::timedOut << QByteArray();
        QTest::newRow("acknowledged by an earlier version")
            << InstanceFrames::encode({InstanceRequest::acknowledgement()}) << 0 << Result::delivered
            << QByteArray();
    }
    void aStartConfirmsWithinItsDeadline()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, delayMs);
        QFETCH(Result, result);
        QFETCH(QByteArray, confirmed);
        QVERIFY(InstanceServer::claim(m_folder) ==
                decltype(InstanceServer::claim({}))(InstanceServer::Role::primary));
        const int instance = listeningAt(InstanceFolder::socketPath(m_folder));
        QVERIFY(instance >= 0);
        const auto closeInstance = qScopeGuard([instance] { ::close(instance); });
        auto pending = std::async(std::launch::async, [folder = m_folder] {
            return InstanceClient::deliver(folder, {Command::toggleRosette, {}}, 500ms);
        });
        pollfd waiting{instance, POLLIN, 0};
        QCOMPARE(::poll(&waiting, 1, 10000), 1);
        const int taken = ::accept4(instance, nullptr, nullptr, SOCK_CLOEXEC);
        QVERIFY(taken >= 0);
        const auto closeTaken = qScopeGuard([taken] { ::close(taken); });
        const QByteArray request =
            InstanceFrames::encode(InstanceRequest{Command::toggleRosette, {}}.toFrames());
        QCOMPARE(readUpTo(taken, request.size()), request);
        QThread::msleep(delayMs);
        (void)::send(taken, answer.constData(), std::size_t(answer.size()), MSG_NOSIGNAL);
        // What the start sends after the answer, before it closes or waits for this end to.
        QCOMPARE(readUpTo(taken, confirmation.size()), confirmed);
        ::shutdown(taken, SHUT_RDWR);
        QCOMPARE(pending.get(), result);
    }

    void staleSocketReplaced()
    {
        QCOMPARE(::mkdir(encodedPath(m_folder).constData(), 0700), 0);
        const QString socketPath = InstanceFolder::socketPath(m_folder);
        // A socket file that nobody listens on any more, as a process that ended leaves behind.
        const int stale = listeningAt(socketPath);
        QVERIFY(stale >= 0);
        ::close(stale);
        // Nobody holds the lock: the client does not wait on the socket that a dead process left.
        QCOMPARE(InstanceClient::deliver(m_folder, {}, 2s), Result::noInstance);
        QVERIFY(serve());
        QCOMPARE(modeOf(socketPath) & 077, mode_t(0));
        checkStillServing();
        // A clean end takes the socket away.
        m_server.reset();
        QVERIFY(!QFile::exists(socketPath));
    }

    void badInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<QString>("log");
        const auto header = [](quint32 length) {
            char bytes[4];
            qToBigEndian(length, bytes);
            return QByteArray(bytes, 4);
        };
        const auto encode = [](const InstanceRequest& request) {
            return InstanceFrames::encode(request.toFrames());
        };
        QTest::newRow("oversized frame")
            << header(1u << 20) + QByteArray(100, 'x') << false << "trame trop grande";
        QTest::newRow("huge length") << header(0xffffffffu) << false << "trame trop grande";
        QTest::newRow("other protocol")
            << InstanceFrames::encode({"GET / HTTP/1.1"}) << false << "version du protocole inconnue";
        QTest::newRow("unknown command")
            << InstanceFrames::encode({"quorvane 1", "supprimer"}) << false << "commande inconnue";
        QTest::newRow("relative path")
            << encode({Command::openPaths, {QStringLiteral("Documents/a.pdf")}}) << false << "chemin relatif";
        QTest::newRow("a path not UTF-8 out of its folder")
            << InstanceFrames::encode({"quorvane 1", "ouvrir", "/tmp/\xff/../etc"}) << false
            << "chemin illisible avec une partie vide";
        QStringList tooMany;
        for (int i = 0; i <= InstanceRequest::maxPaths; ++i)
            tooMany.append(QStringLiteral("/tmp/%1").arg(i));
        QTest::newRow("too many paths") << encode({Command::openPaths, tooMany}) << false << "trop de trames";
        QTest::newRow("bytes after the request")
            << encode({Command::toggleRosette, {}}) + "x" << false << "octets après la fin";
        QTest::newRow("hung up halfway")
            << InstanceFrames::encode({"quorvane 1"}).chopped(4) << true << "message interrompu";
    }

    // Whatever a peer sends, the server drops it with a log line and keeps serving others.
    void badInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, hangUp);
        QFETCH(QString, log);
        QVERIFY(serve());
        QSignalSpy received(m_server.get(), &InstanceServer::requestReceived);
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Instance : connexion abandonnée \\(.*%1.*\\)$")
                                                 .arg(QRegularExpression::escape(log))));
        QCOMPARE(sendRaw(bytes, hangUp), QByteArray());
        QCOMPARE(received.count(), 0);
        checkStillServing();
    }

    void refusedByTheClient()
    {
        QVERIFY(serve());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("chemin relatif")));
        QCOMPARE(deliver({Command::openPaths, {QStringLiteral("a.pdf")}}), Result::unanswered);
    }

    void stalledPeer_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("silent") << QByteArray();
        QTest::newRow("half a header") << QByteArray("\0\0", 2);
        QTest::newRow("half a frame") << InstanceFrames::encode({"quorvane 1"}).left(8);
        QTest::newRow("request without its end")
            << InstanceFrames::encode({"quorvane 1", "rosace"}).chopped(4);
    }

    void stalledPeer()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(serve(300ms));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("délai dépassé")));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(sendRaw(bytes), QByteArray());
        QVERIFY(clock.elapsed() >= 250);
        checkStillServing();
    }

    void tooManyConnections()
    {
        QVERIFY(serve());
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < InstanceServer::maxConnections; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(InstanceFolder::socketPath(m_folder));
            QVERIFY(idle.back()->waitForConnected(1000));
        }
        // The stalled connections of a peer cannot keep a request out: the oldest makes way, at once.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("trop de connexions")));
        QElapsedTimer clock;
        clock.start();
        QSignalSpy received(m_server.get(), &InstanceServer::requestReceived);
        QCOMPARE(deliver({Command::toggleSearch, {}}, 2s), Result::delivered);
        QVERIFY(clock.elapsed() < 1500);
        QCOMPARE(received.count(), 1);
        QTRY_COMPARE(idle.front()->state(), QLocalSocket::UnconnectedState);
        for (int i = 1; i < InstanceServer::maxConnections; ++i)
            QVERIFY(idle[i]->state() == QLocalSocket::ConnectedState);
        for (int i = 1; i < InstanceServer::maxConnections; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("message interrompu")));
        idle.clear();
        QTest::qWait(50);
        checkStillServing();
    }

    // With no descriptor left for a new connection, the server keeps listening: connections that
    // wait for their request make way, or, with none to close, it takes them once descriptors are
    // free again.
    void descriptorsRunOut_data()
    {
        QTest::addColumn<int>("room"); // descriptors left for the server's connections
        QTest::newRow("none") << 0;
        QTest::newRow("two") << 2;
    }
    void descriptorsRunOut()
    {
        QFETCH(int, room);
        QVERIFY(serve());
        std::vector<std::unique_ptr<QLocalSocket>> waiting;
        for (int i = 0; i < 6; ++i) {
            waiting.push_back(std::make_unique<QLocalSocket>());
            waiting.back()->connectToServer(InstanceFolder::socketPath(m_folder));
            QVERIFY(waiting.back()->waitForConnected(1000));
        }
        {
            const quorvane::test::DescriptorLimit limit(quorvane::test::DescriptorLimit::leaving(room));
            if (room > 0) {
                for (int i = room; i < 6; ++i)
                    QTest::ignoreMessage(QtWarningMsg,
                                         QRegularExpression(QStringLiteral("trop de connexions")));
                QTRY_COMPARE(waiting[5 - room]->state(), QLocalSocket::UnconnectedState);
            }
            QTest::qWait(300);
            QVERIFY(m_server->isListening());
            QVERIFY(QFile::exists(InstanceFolder::socketPath(m_folder)));
            for (int i = 6 - room; i < 6; ++i)
                QCOMPARE(waiting[i]->state(), QLocalSocket::ConnectedState);
        }
        checkStillServing();
    }

    // A process of another user gets nothing through, even when it can reach the socket.
    void foreignPeer()
    {
        if (::geteuid() != 0)
            QSKIP("needs root: the peer of another user is a child process that changes its user");
        QVERIFY(serve());
        QSignalSpy received(m_server.get(), &InstanceServer::requestReceived);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("autre utilisateur, uid 65534")));

        const QByteArray path = encodedPath(InstanceFolder::socketPath(m_folder));
        const QByteArray request =
            InstanceFrames::encode(InstanceRequest{Command::toggleRosette, {}}.toFrames());
        const pid_t child = ::fork();
        if (child == 0) {
            // Become nobody, keeping only the right to pass the owner-only folder and socket.
            if (::prctl(PR_SET_KEEPCAPS, 1) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(10);
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct caps[2] = {};
            caps[0].effective = caps[0].permitted = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
            if (::syscall(SYS_capset, &header, caps) != 0)
                ::_exit(11);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            std::copy(path.begin(), path.end(), address.sun_path);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                ::_exit(12);
            const timeval limit{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            (void)::send(fd, request.constData(), request.size(), MSG_NOSIGNAL);
            char answer[16];
            const ssize_t count = ::recv(fd, answer, sizeof answer, 0);
            // Hung up without a word (a reset as well: the request stays unread).
            ::_exit(count == 0 || (count < 0 && errno == ECONNRESET) ? 0 : count < 0 ? 13 : 14);
        }
        QVERIFY(child > 0);
        int status = 0;
        QDeadlineTimer deadline(10000);
        while (::waitpid(child, &status, WNOHANG) == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(received.count(), 0);
        checkStillServing();
    }
};

QTEST_GUILESS_MAIN(InstanceTest)
#include "tst_instance.moc"
