#pragma once

#include "platform/FileManagerWindows.h"

#include <QStringList>
#include <utility>

namespace quorvane::test {

// A file manager that is in front, with a window old or new, when the test says so; the folders
// asked to be shown are kept.
class FakeFileManagerWindows final : public platform::FileManagerWindows
{
public:
    bool isFileManagerActive() const override { return fileManagerActive; }
    void showFolder(const QString& folder) override { shown.append(folder); }
    void noteWindows() override { activeIsNew = false; }
    bool takeNewFileManagerWindow() override
    {
        return fileManagerActive && std::exchange(activeIsNew, false);
    }

    // Makes the file manager's window active (or another window) and says so; `opened`: a window
    // it opened since the windows were noted.
    void activate(bool fileManager, bool opened = true)
    {
        fileManagerActive = fileManager;
        activeIsNew = fileManager && opened;
        emit activeWindowChanged();
    }

    bool fileManagerActive = false;
    bool activeIsNew = false;
    QStringList shown;
};

} // namespace quorvane::test
