#pragma once

#include "app/AppMenuState.h"
#include "app/MenuRow.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>
#include <utility>

class QAction;
class QMenu;
class QShortcut;

namespace quorvane {

class Coordinator;
class Intelligence;
class Updates;
class UpdatePace;

// The tray's menu. From top to bottom: the pack's download rows, the offer to install
// « Ranger avec Quorvane » while it is missing, a waiting update, the folder in front and the file
// search with their global keys, the submenu of folders to tidy, the embedding model's row, the
// last run and its undo, the main window and its settings, and quitting. Rows that depend on a
// state come and go with it, with their separators.
//
// The rows are made again from what the coordinator, the updates and the models' controller say
// each time the menu opens (once the context action and the models' files have been looked for
// again) and whenever one of them changes; the menu's actions are replaced only when the rows'
// shape changes, otherwise updated in place. Main thread.
class AppMenu final : public QObject
{
    Q_OBJECT
public:
    struct Sources
    {
        Coordinator* coordinator = nullptr;   // none: nothing to tidy, undo or install
        Intelligence* intelligence = nullptr; // none: no model or pack rows
        Updates* updates = nullptr;           // none: no update waits
        std::function<void()> quit;           // "Quitter Quorvane"
    };

    explicit AppMenu(Sources sources, QObject* parent = nullptr);
    ~AppMenu() override;

    QMenu* menu() const { return m_menu; }
    // What the menu shows now, read from its sources.
    AppMenuState state() const;
    // The rows on show.
    const QList<MenuRow>& rows() const { return m_rows; }
    // Reads the state again and brings the menu's actions up to date.
    void refresh();
    // What choosing a row does.
    void perform(MenuRow::Command command);

    // The rows of a state, in the menu's fixed order.
    static QList<MenuRow> rows(const AppMenuState& state);
    // The key a global shortcut shows in the menu (and answers while it is open): the space bar,
    // else the key of a one-character label, with its modifiers; none for other keys.
    static std::optional<QKeySequence> keyEquivalent(const platform::Shortcut& shortcut);
    // The last run by its title and its count, those it has; none without either.
    static std::optional<QString> lastRunLabel(const std::optional<UndoableRun>& run);

private:
    void downloadsChanged();
    void apply(const QList<MenuRow>& rows);
    // The keys of the rows on show answer while the menu is open.
    void answerKeys();
    // Turns a menu showing `shown` into one showing `rows` (each a list or a submenu's vector).
    template <typename Shown, typename Rows>
    void reshape(QMenu* menu, const Shown& shown, const Rows& rows);
    // A new row's action, placed before `before` (at the end when none).
    void insertRow(QMenu* menu, const MenuRow& row, QAction* before);

    Sources m_sources;
    QMenu* m_menu;
    UpdatePace* m_pace;
    QList<MenuRow> m_rows;
    QList<QShortcut*> m_keys;
    // The model's and the pack's kinds of state at the last change.
    std::pair<ModelState::Kind, ModelState::Kind> m_downloadKinds{ModelState::Kind::missing,
                                                                  ModelState::Kind::missing};
};

} // namespace quorvane
