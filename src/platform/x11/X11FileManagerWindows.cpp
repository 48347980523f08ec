#include "platform/x11/X11FileManagerWindows.h"

#include "platform/x11/X11ActiveWindowWatcher.h"

#include <QSet>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace quorvane::platform {

X11FileManagerWindows::X11FileManagerWindows(X11ActiveWindowWatcher& activeWindows,
                                             std::function<void(const QString&)> show, QObject* parent)
    : FileManagerWindows(parent)
    , m_activeWindows(activeWindows)
    , m_show(std::move(show))
    , m_x11(X11Connection::ofApplication())
{
    connect(&m_activeWindows, &ActiveWindowWatcher::activeWindowChanged, this,
            &FileManagerWindows::activeWindowChanged);
}

bool X11FileManagerWindows::isFileManagerActive() const
{
    const quint32 active = m_activeWindows.activeWindow();
    return active != 0 && isFileManagerClass(windowClass(active));
}

void X11FileManagerWindows::showFolder(const QString& folder)
{
    if (m_show)
        m_show(folder);
}

bool X11FileManagerWindows::isFileManagerClass(const QStringList& windowClass)
{
    // GNOME Files, Dolphin, Nemo, Caja, Thunar and PCManFM, old names and new.
    static const QSet<QString> known{
        QStringLiteral("org.gnome.nautilus"),
        QStringLiteral("nautilus"),
        QStringLiteral("dolphin"),
        QStringLiteral("org.kde.dolphin"),
        QStringLiteral("nemo"),
        QStringLiteral("caja"),
        QStringLiteral("thunar"),
        QStringLiteral("pcmanfm"),
        QStringLiteral("pcmanfm-qt"),
    };
    for (const QString& name : windowClass) {
        if (known.contains(name.toLower()))
            return true;
    }
    return false;
}

QStringList X11FileManagerWindows::windowClass(quint32 window) const
{
    if (!m_x11.isValid() || window == 0)
        return {};
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(
            m_x11.connection,
            xcb_get_property(m_x11.connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
            nullptr),
        &free);
    if (!reply || reply->format != 8)
        return {};
    // Two strings, each ended by a NUL: the instance name, then the class name.
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    QStringList names;
    for (const QByteArray& part : value.split('\0')) {
        if (!part.isEmpty())
            names.append(QString::fromLatin1(part));
    }
    return names;
}

} // namespace quorvane::platform
