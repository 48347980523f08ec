#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <vector>

namespace quorvane {

// One row of the tray menu as the menu shows it: an action that can be chosen (or greyed), a label
// that cannot, a separator, or a submenu with rows of its own. What choosing an action does is named
// by its command, carried out by the menu.
struct MenuRow
{
    enum class Kind
    {
        action,
        label,
        separator,
        submenu
    };

    enum class Command
    {
        none,
        resumePack,
        installContextAction,
        installUpdate,
        toggleRosace,
        toggleSearch,
        tidyDesktop,
        tidyDownloads,
        tidyDocuments,
        chooseFolder,
        downloadModel,
        undo,
        openMainWindow,
        openSettings,
        quit
    };

    Kind kind = Kind::separator;
    Command command = Command::none;
    QString text;
    bool isEnabled = true;
    QKeySequence key;          // what the row answers while the menu is open; empty: no key equivalent
    QString keyText;           // the key shown at the row's end, written as every other window writes it
    std::vector<MenuRow> rows; // a submenu's (a QList of its own type could not be compared)

    static MenuRow action(Command command, const QString& text, bool enabled = true,
                          const QKeySequence& key = {}, const QString& keyText = {})
    {
        return {Kind::action, command, text, enabled, key, keyText, {}};
    }
    static MenuRow label(const QString& text)
    {
        return {Kind::label, Command::none, text, false, {}, {}, {}};
    }
    static MenuRow separator() { return {}; }
    static MenuRow submenu(const QString& text, const std::vector<MenuRow>& rows)
    {
        return {Kind::submenu, Command::none, text, true, {}, {}, rows};
    }

    friend bool operator==(const MenuRow&, const MenuRow&) = default;
};

} // namespace quorvane
