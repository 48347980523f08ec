#include "platform/x11/X11FileManagerWindows.h"

#include "platform/x11/X11ActiveWindowWatcher.h"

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

void X11FileManagerWindows::noteWindows()
{
    m_noted = clientWindows();
}

bool X11FileManagerWindows::takeNewFileManagerWindow()
{
    const quint32 active = m_activeWindows.activeWindow();
    if (active == 0 || m_noted.contains(active) || !isFileManagerClass(windowClass(active)))
        return false;
    m_noted.insert(active);
    return true;
}

QSet<quint32> X11FileManagerWindows::clientWindows() const
{
    QSet<quint32> windows;
    if (!m_x11.isValid())
        return windows;
    static const char name[] = "_NET_CLIENT_LIST";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(m_x11.connection, xcb_intern_atom(m_x11.connection, 1, sizeof name - 1, name),
                              nullptr),
        &free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return windows;
    // As many windows as a desktop may hold; the list is read whole below that.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(
            m_x11.connection,
            xcb_get_property(m_x11.connection, 0, m_x11.root, atom->atom, XCB_ATOM_WINDOW, 0, 65536),
            nullptr),
        &free);
    if (!reply || reply->format != 32)
        return windows;
    const auto* ids = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
        windows.insert(ids[i]);
    return windows;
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
