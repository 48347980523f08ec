#pragma once

#include <QObject>
#include <QString>

namespace quorvane::platform {

// The file manager's windows as the rest of the desktop sees them: whether the active window is
// one of the file manager's, or one it opened since a given moment, a signal each time another
// window becomes active (of any program, this one included), and showing a folder in the file
// manager. The window that has the keyboard, for all asked here, is the one the latest news of the
// active window was about (this signal, or the active window watcher's), not one read since. Main
// thread.
class FileManagerWindows : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // True when the window that has the keyboard belongs to a file manager.
    virtual bool isFileManagerActive() const = 0;
    // Shows the folder in the file manager, which comes forward; failures are ignored.
    virtual void showFolder(const QString& folder) = 0;
    // Notes the windows on screen, before the file manager is asked to show something: the windows
    // it opens for that are then told from those it had before.
    virtual void noteWindows() = 0;
    // True when the window that has the keyboard belongs to a file manager, was not on screen when
    // the windows were last noted, and was not answered for yet: each such window is answered for
    // once, as it first comes (it is among the noted ones from then on).
    virtual bool takeNewFileManagerWindow() = 0;

signals:
    void activeWindowChanged();
};

} // namespace quorvane::platform
