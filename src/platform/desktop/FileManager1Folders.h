#pragma once

#include "platform/FileRevealer.h"
#include "platform/ProcessProgram.h"

#include <QDBusConnection>
#include <QString>
#include <functional>

namespace quorvane::platform {

// Shows folders through `org.freedesktop.FileManager1` (`ShowFolders`), and reveals a file with
// `ShowItems` (its folder's window with the file selected); the service starts the file manager
// when needed and brings its window forward. Where nobody provides the service or the call fails,
// the folder (a revealed file's parent folder) opens with `xdg-open`, in whatever the desktop opens
// folders with.
//
// Several files of one folder are all asked for where the file manager shows them selected together
// in one window (Dolphin); the others show each file asked for on its own, in a window of its own
// (Thunar, Nemo, Caja, and Nautilus unless a window already shows the folder, where each file is
// selected in turn), so they are asked for the first only. The file manager is known by the program
// of the process that owns the service's name, the service being started first when nobody owns it.
class FileManager1Folders final : public FileRevealer
{
public:
    // The file name of the program a process runs ("dolphin"), empty when unknown.
    using ProgramOf = std::function<QString(quint32 pid)>;

    explicit FileManager1Folders(QDBusConnection connection = QDBusConnection::sessionBus(),
                                 ProgramOf programOf = processProgram);

    // Asks and returns at once; a failure is only logged: the rosette opens all the same.
    void show(const QString& folder) const;
    void reveal(const QString& file) override;
    void revealFiles(const QStringList& files) override;

    // Whether the file manager that a program is shows several files of one folder, asked for at
    // once, selected together in one window.
    static bool showsFilesTogether(const QString& program);

private:
    QDBusConnection m_connection;
    ProgramOf m_programOf;
};

} // namespace quorvane::platform
