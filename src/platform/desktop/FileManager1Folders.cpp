#include "platform/desktop/FileManager1Folders.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QUrl>

namespace quorvane::platform {

namespace {
Q_LOGGING_CATEGORY(foldersLog, "quorvane.filemanager")

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
// Starting a file manager takes a while.
constexpr int callTimeout = 10000;

void openWithTheDesktop(const QString& folder)
{
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {folder}))
        qCInfo(foldersLog) << "xdg-open n'a pas pu montrer le dossier";
}

// Runs `done` with the reply once it comes.
void whenAnswered(const QDBusPendingCall& call, std::function<void(const QDBusPendingCallWatcher&)> done)
{
    auto* watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [done = std::move(done)](QDBusPendingCallWatcher* answered) {
                         answered->deleteLater();
                         done(*answered);
                     });
}

void ask(const QDBusConnection& connection, const QString& method, const QStringList& items,
         const QString& folder)
{
    if (!connection.isConnected()) {
        openWithTheDesktop(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"), fileManagerService, method);
    QStringList uris;
    for (const QString& item : items)
        uris.append(QUrl::fromLocalFile(item).toString(QUrl::FullyEncoded));
    call << uris << QString();
    // The answer is only awaited to fall back.
    whenAnswered(connection.asyncCall(call, callTimeout),
                 [method, folder](const QDBusPendingCallWatcher& done) {
                     if (done.isError()) {
                         qCInfo(foldersLog) << method << "a échoué :" << done.error().name();
                         openWithTheDesktop(folder);
                     }
                 });
}

// Asks the file manager that owns the service for all the files when it shows them together, else
// for the first. When nobody owns the service and `mayStart`, it is started first, as a call to it
// would start it; a file manager that cannot be known is asked for the first file.
void revealTogether(const QDBusConnection& connection, const FileManager1Folders::ProgramOf& programOf,
                    const QStringList& files, bool mayStart)
{
    const QString folder = QFileInfo(files.first()).absolutePath();
    whenAnswered(
        connection.interface()->asyncCall(QStringLiteral("GetConnectionUnixProcessID"), fileManagerService),
        [=](const QDBusPendingCallWatcher& done) {
            const QDBusPendingReply<quint32> owner(done);
            if (owner.isValid()) {
                const bool together = FileManager1Folders::showsFilesTogether(programOf(owner.value()));
                ask(connection, QStringLiteral("ShowItems"), together ? files : files.first(1), folder);
            } else if (mayStart &&
                       owner.error().name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
                whenAnswered(connection.interface()->asyncCall(QStringLiteral("StartServiceByName"),
                                                               fileManagerService, 0u),
                             [=](const QDBusPendingCallWatcher&) {
                                 revealTogether(connection, programOf, files, false);
                             });
            } else {
                ask(connection, QStringLiteral("ShowItems"), files.first(1), folder);
            }
        });
}

} // namespace

FileManager1Folders::FileManager1Folders(QDBusConnection connection, ProgramOf programOf)
    : m_connection(std::move(connection))
    , m_programOf(std::move(programOf))
{
}

bool FileManager1Folders::showsFilesTogether(const QString& program)
{
    // Dolphin opens one tab for each folder of the files it is asked to show, every file selected.
    return program == QLatin1String("dolphin");
}

void FileManager1Folders::show(const QString& folder) const
{
    ask(m_connection, QStringLiteral("ShowFolders"), {folder}, folder);
}

void FileManager1Folders::reveal(const QString& file)
{
    ask(m_connection, QStringLiteral("ShowItems"), {file}, QFileInfo(file).absolutePath());
}

void FileManager1Folders::revealFiles(const QStringList& files)
{
    if (files.size() > 1 && m_connection.isConnected())
        revealTogether(m_connection, m_programOf, files, true);
    else if (!files.isEmpty())
        reveal(files.first());
}

} // namespace quorvane::platform
