#pragma once

#include "platform/FileManagerWindows.h"
#include "platform/x11/X11Connection.h"

#include <QSet>
#include <QStringList>
#include <functional>

namespace quorvane::platform {

class X11ActiveWindowWatcher;

// The file manager's windows on X11: the active window, which the window manager names (as the
// watcher last read it), is a file manager's when its WM_CLASS is one of the known file managers';
// the windows on screen are those the window manager lists (`_NET_CLIENT_LIST`). Showing a folder
// is handed to `show` (the file manager's D-Bus service, in practice).
class X11FileManagerWindows final : public FileManagerWindows
{
    Q_OBJECT
public:
    X11FileManagerWindows(X11ActiveWindowWatcher& activeWindows, std::function<void(const QString&)> show,
                          QObject* parent = nullptr);

    bool isFileManagerActive() const override;
    void showFolder(const QString& folder) override;
    void noteWindows() override;
    bool takeNewFileManagerWindow() override;

    // Whether a window of that WM_CLASS (instance and class names) is a file manager's.
    static bool isFileManagerClass(const QStringList& windowClass);
    // The WM_CLASS of a window: its instance and class names; empty when it has none.
    QStringList windowClass(quint32 window) const;

private:
    QSet<quint32> clientWindows() const;

    X11ActiveWindowWatcher& m_activeWindows;
    std::function<void(const QString&)> m_show;
    X11Connection m_x11;
    QSet<quint32> m_noted; // the windows on screen at the last note, and those answered for since
};

} // namespace quorvane::platform
