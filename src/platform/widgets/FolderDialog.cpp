#include "platform/widgets/FolderDialog.h"

#include "platform/desktop/PortalFolderChooser.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace quorvane::platform {

namespace {

// Where Qt's dialog opens: the folder asked for, or the nearest one above it that exists (a new
// account may have no Downloads yet), else the home folder; never the program's current folder,
// which is where Qt would go.
QString existingStart(const std::optional<QString>& start)
{
    if (start && QDir::isAbsolutePath(*start)) {
        for (QString folder = QDir::cleanPath(*start);; folder = QFileInfo(folder).path()) {
            if (QFileInfo(folder).isDir())
                return folder;
            if (folder == QFileInfo(folder).path())
                break;
        }
    }
    return QDir::homePath();
}

// Qt's own dialog, where no portal answers: over `parent`'s window, or over the whole application.
std::optional<QStringList> askQt(QWidget* parent, const FolderDialog::Request& request)
{
    QFileDialog dialog(parent, request.title);
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (request.multiple) {
        // Qt's own lists, which can hold several folders at once.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        for (auto* view : dialog.findChildren<QAbstractItemView*>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    dialog.setDirectory(existingStart(request.start));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    QStringList folders = dialog.selectedFiles();
    if (!request.multiple)
        folders = folders.mid(0, 1);
    return folders;
}

} // namespace

std::optional<QStringList> FolderDialog::choose(QWidget* parent, const Request& request, QDBusConnection bus)
{
    // The window may close while the person chooses: it is not touched once gone.
    const QPointer<QWidget> window = parent ? parent->window() : nullptr;
    const QString handle = window && QGuiApplication::platformName() == QLatin1String("xcb")
                               ? QStringLiteral("x11:%1").arg(window->winId(), 0, 16)
                               : QString();
    if (window)
        window->setEnabled(false);
    const PortalFolderChooser::Answer answer =
        PortalFolderChooser(std::move(bus))
            .choose(handle, request.title, request.acceptLabel, request.start, request.multiple);
    if (window)
        window->setEnabled(true);
    switch (answer.outcome) {
    case PortalFolderChooser::Outcome::chosen:
        return request.multiple ? answer.folders : answer.folders.mid(0, 1);
    case PortalFolderChooser::Outcome::cancelled:
        return std::nullopt;
    case PortalFolderChooser::Outcome::unavailable:
        break;
    }
    return askQt(window, request);
}

} // namespace quorvane::platform
