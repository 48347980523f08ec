#pragma once

#include "platform/FileManagerWindows.h"

#include <QStringList>

namespace quorvane::test {

// A file manager that is in front when the test says so; the folders asked to be shown are kept.
class FakeFileManagerWindows final : public platform::FileManagerWindows
{
public:
    bool isFileManagerActive() const override { return fileManagerActive; }
    void showFolder(const QString& folder) override { shown.append(folder); }

    // Makes the file manager's window active (or another window) and says so.
    void activate(bool fileManager)
    {
        fileManagerActive = fileManager;
        emit activeWindowChanged();
    }

    bool fileManagerActive = false;
    QStringList shown;
};

} // namespace quorvane::test
