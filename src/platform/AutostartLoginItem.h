#pragma once

#include "platform/LoginItem.h"

#include <QString>

namespace quorvane::platform {

// Launch at login as the desktops of freedesktop.org do it: the desktop entry "quorvane.desktop" in
// the user's autostart folder ($XDG_CONFIG_HOME/autostart). The entry starts `program`; it counts as
// enabled while it exists, starts this program (its Exec or TryExec names `program`, the same file
// once links are followed) and neither hides itself (Hidden=true) nor is turned off by GNOME's key
// (X-GNOME-Autostart-enabled=false), as a desktop's own settings panel may leave it. Registering
// writes the entry afresh (atomically), so an entry left by an install elsewhere is replaced;
// unregistering removes it.
class AutostartLoginItem final : public LoginItem
{
public:
    // `configFolder`: the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
    AutostartLoginItem(QString configFolder, QString program);
    // The user's configuration folder of this session.
    static QString userConfigFolder();

    QString entryPath() const;
    Status status() const override;
    std::optional<Failure> registerItem() override;
    std::optional<Failure> unregisterItem() override;

    // The entry's text for a program path.
    static QByteArray entry(const QString& program);
    // A path as one argument of a desktop entry's Exec key: quoted and escaped when it holds a
    // character the key reserves, and with every "%" doubled.
    static QString execArgument(const QString& path);

private:
    QString m_configFolder;
    QString m_program;
};

} // namespace quorvane::platform
