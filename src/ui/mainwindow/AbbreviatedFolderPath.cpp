#include "ui/mainwindow/AbbreviatedFolderPath.h"

#include <QDir>
#include <QFileInfo>

namespace quorvane {

QString abbreviatedFolderPath(const QString& folder)
{
    static const QString home = [] {
        const QString resolved = QFileInfo(QDir::homePath()).canonicalFilePath();
        return resolved.isEmpty() ? QDir::homePath() : resolved;
    }();
    return abbreviatedFolderPath(folder, home);
}

QString abbreviatedFolderPath(const QString& folder, const QString& home)
{
    if (folder == home || folder.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + folder.mid(home.size());
    return folder;
}

} // namespace quorvane
