#include "platform/desktop/FileManager1Folders.h"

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

void openWithTheDesktop(const QString& folder)
{
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {folder}))
        qCInfo(foldersLog) << "xdg-open n'a pas pu montrer le dossier";
}
} // namespace

FileManager1Folders::FileManager1Folders(QDBusConnection connection)
    : m_connection(std::move(connection))
{
}

void FileManager1Folders::show(const QString& folder) const
{
    ask(QStringLiteral("ShowFolders"), {folder}, folder);
}

void FileManager1Folders::reveal(const QString& file)
{
    ask(QStringLiteral("ShowItems"), {file}, QFileInfo(file).absolutePath());
}

void FileManager1Folders::revealFiles(const QStringList& files)
{
    if (!files.isEmpty())
        reveal(files.first());
}

void FileManager1Folders::ask(const QString& method, const QStringList& items, const QString& folder) const
{
    if (!m_connection.isConnected()) {
        openWithTheDesktop(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), method);
    QStringList uris;
    for (const QString& item : items)
        uris.append(QUrl::fromLocalFile(item).toString(QUrl::FullyEncoded));
    call << uris << QString();
    // Starting a file manager takes a while; the answer is only awaited to fall back.
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call, 10000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [method, folder](QDBusPendingCallWatcher* done) {
                         done->deleteLater();
                         if (done->isError()) {
                             qCInfo(foldersLog) << method << "a échoué :" << done->error().name();
                             openWithTheDesktop(folder);
                         }
                     });
}

} // namespace quorvane::platform
