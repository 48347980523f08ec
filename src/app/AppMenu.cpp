#include "app/AppMenu.h"

#include "app/Coordinator.h"
#include "app/MainWindowModel.h"
#include "app/ModelMenuItem.h"
#include "app/ModelStateProgress.h"
#include "app/PackMenuItem.h"
#include "app/ShortcutRoles.h"
#include "app/UpdatePace.h"
#include "app/Updates.h"
#include "intelligence/controller/Intelligence.h"
#include "ui/foundation/Wording.h"

#include <QMenu>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

namespace quorvane {

namespace {

using Command = MenuRow::Command;

// Whether a row shown and a row to show are the same row, whatever its state: the same command for
// an action, the same words for a label or a submenu.
bool sameRow(const MenuRow& shown, const MenuRow& row)
{
    if (shown.kind != row.kind || shown.command != row.command)
        return false;
    return row.kind == MenuRow::Kind::action || row.kind == MenuRow::Kind::separator ||
           shown.text == row.text;
}

// The rows that stay from `shown` to `rows`, in order, as (index in shown, index in rows): the
// longest run of rows common to both (menus are short).
template <typename Shown, typename Rows>
std::vector<std::pair<qsizetype, qsizetype>> keptRows(const Shown& shown, const Rows& rows)
{
    const auto m = qsizetype(std::size(shown));
    const auto n = qsizetype(std::size(rows));
    std::vector<std::vector<int>> common(m + 1, std::vector<int>(n + 1, 0));
    for (qsizetype i = m - 1; i >= 0; --i) {
        for (qsizetype j = n - 1; j >= 0; --j)
            common[i][j] = sameRow(shown[i], rows[j]) ? common[i + 1][j + 1] + 1
                                                      : std::max(common[i + 1][j], common[i][j + 1]);
    }
    std::vector<std::pair<qsizetype, qsizetype>> kept;
    for (qsizetype i = 0, j = 0; i < m && j < n;) {
        if (sameRow(shown[i], rows[j]) && common[i][j] == common[i + 1][j + 1] + 1)
            kept.emplace_back(i++, j++);
        else if (common[i + 1][j] >= common[i][j + 1])
            ++i;
        else
            ++j;
    }
    return kept;
}

// A row's text as an action's: an ampersand is no mnemonic.
QString actionText(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The key is written by us after a tab, which a menu drawn by Qt shows in its column of keys and a
// tray host receives with the text: an action's own shortcut would be written by Qt or by the host,
// in their words ("Ctrl+Alt+Space") and not in the interface's.
void showRow(QAction* action, const MenuRow& row)
{
    QString text = actionText(row.text);
    if (!row.keyText.isEmpty())
        text += QLatin1Char('\t') + row.keyText;
    action->setText(text);
    action->setEnabled(row.isEnabled);
}

void openMainWindow()
{
    if (const auto& open = MainWindowModel::shared().open())
        open->openWindow();
}

} // namespace

AppMenu::AppMenu(Sources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_menu(new QMenu)
    , m_pace(new UpdatePace(
          std::chrono::milliseconds(250), [this] { refresh(); }, this))
{
    // Whatever changed while the menu was closed shows when it opens.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        if (m_sources.coordinator)
            m_sources.coordinator->refreshFinderExtensionEnabled();
        if (m_sources.intelligence)
            m_sources.intelligence->refreshStates();
        refresh();
    });
    if (Coordinator* coordinator = m_sources.coordinator) {
        connect(coordinator, &Coordinator::undoableRunChanged, this, &AppMenu::refresh);
        connect(coordinator, &Coordinator::isFinderExtensionEnabledChanged, this, &AppMenu::refresh);
        if (ShortcutRoles* roles = coordinator->shortcutRoles())
            connect(roles, &ShortcutRoles::shortcutChanged, this, &AppMenu::refresh);
    }
    if (Intelligence* intelligence = m_sources.intelligence) {
        connect(intelligence, &Intelligence::modelStateChanged, this, &AppMenu::downloadsChanged);
        connect(intelligence, &Intelligence::packStateChanged, this, &AppMenu::downloadsChanged);
    }
    if (Updates* updates = m_sources.updates)
        connect(updates, &Updates::waitingVersionChanged, this, &AppMenu::refresh);
    refresh();
}

AppMenu::~AppMenu()
{
    delete m_menu;
}

AppMenuState AppMenu::state() const
{
    AppMenuState state;
    if (const Coordinator* coordinator = m_sources.coordinator) {
        state.isFinderExtensionEnabled = coordinator->isFinderExtensionEnabled();
        state.undoableRun = coordinator->undoableRun();
        if (const ShortcutRoles* roles = coordinator->shortcutRoles()) {
            state.shortcut = roles->shortcut(ShortcutRole::rosace);
            state.searchShortcut = roles->shortcut(ShortcutRole::search);
        }
    }
    if (const Updates* updates = m_sources.updates)
        state.waitingVersion = updates->waitingVersion();
    if (const Intelligence* intelligence = m_sources.intelligence) {
        state.modelState = intelligence->modelState();
        state.isModelPartlyDownloaded = intelligence->isModelPartlyDownloaded();
        state.packState = intelligence->packState();
        state.canRunModels = intelligence->canRunModels();
    }
    state.modelSize = ModelFile::embedding().size;
    state.packSize = Intelligence::packSize();
    return state;
}

QList<MenuRow> AppMenu::rows(const AppMenuState& state)
{
    QList<MenuRow> rows;
    // A failed download says why under its row.
    const auto problem = [&rows](const ModelState& state) {
        if (state.is(ModelState::Kind::failed))
            rows << MenuRow::label(Wording::downloadProblem(modelProgress(state).problem));
    };
    // No download is offered, nor followed, for models this processor cannot run.
    const auto download = [&state](const std::optional<MenuRow>& row) {
        return state.canRunModels ? row : std::nullopt;
    };
    if (const std::optional<MenuRow> pack = download(PackMenuItem::row(state.packState, state.packSize))) {
        rows << *pack;
        problem(state.packState);
        rows << MenuRow::separator();
    }
    if (!state.isFinderExtensionEnabled) {
        rows << MenuRow::action(Command::installContextAction,
                                tr("Activer « Ranger avec Quorvane » dans le gestionnaire de fichiers"))
             << MenuRow::separator();
    }
    if (state.waitingVersion) {
        rows << MenuRow::action(Command::installUpdate,
                                tr("Installer Quorvane %1…").arg(*state.waitingVersion))
             << MenuRow::separator();
    }
    // A global key shows on its row when the menu can answer it too.
    const auto keyed = [](Command command, const QString& text,
                          const std::optional<platform::Shortcut>& shortcut) {
        const std::optional<QKeySequence> key = shortcut ? keyEquivalent(*shortcut) : std::nullopt;
        return key ? MenuRow::action(command, text, true, *key, shortcut->displayString())
                   : MenuRow::action(command, text);
    };
    rows << keyed(Command::toggleRosace, tr("Ranger le dossier au premier plan"), state.shortcut)
         << keyed(Command::toggleSearch, tr("Chercher des fichiers"), state.searchShortcut)
         << MenuRow::submenu(tr("Ranger un dossier"),
                             {MenuRow::action(Command::tidyDesktop, tr("Bureau")),
                              MenuRow::action(Command::tidyDownloads, tr("Téléchargements")),
                              MenuRow::action(Command::tidyDocuments, tr("Documents")), MenuRow::separator(),
                              MenuRow::action(Command::chooseFolder, tr("Autre dossier…"))});
    if (const std::optional<MenuRow> model =
            download(ModelMenuItem::row(state.modelState, state.modelSize, state.isModelPartlyDownloaded))) {
        rows << *model;
        problem(state.modelState);
    }
    rows << MenuRow::separator();
    if (const std::optional<QString> label = lastRunLabel(state.undoableRun))
        rows << MenuRow::label(tr("Dernier rangement : %1").arg(*label));
    rows << MenuRow::action(Command::undo, tr("Annuler le dernier rangement"), state.undoableRun.has_value())
         << MenuRow::separator() << MenuRow::action(Command::openMainWindow, tr("Ouvrir Quorvane…"))
         << MenuRow::action(Command::openSettings, tr("Réglages…")) << MenuRow::separator()
         << MenuRow::action(Command::quit, tr("Quitter Quorvane"));
    return rows;
}

std::optional<QKeySequence> AppMenu::keyEquivalent(const platform::Shortcut& shortcut)
{
    int key = 0;
    if (shortcut.keyCode == 49)
        key = Qt::Key_Space;
    else if (shortcut.key.size() == 1)
        // Qt names a character's key by its upper case.
        key = shortcut.key.at(0).toUpper().unicode();
    else
        return std::nullopt;
    using Modifier = platform::Shortcut::Modifier;
    Qt::KeyboardModifiers modifiers;
    for (const auto& [bit, modifier] :
         {std::pair{Modifier::control, Qt::ControlModifier}, std::pair{Modifier::option, Qt::AltModifier},
          std::pair{Modifier::shift, Qt::ShiftModifier}, std::pair{Modifier::command, Qt::MetaModifier}}) {
        if (shortcut.modifiers.testFlag(bit))
            modifiers |= modifier;
    }
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

std::optional<QString> AppMenu::lastRunLabel(const std::optional<UndoableRun>& run)
{
    if (!run)
        return std::nullopt;
    QStringList parts;
    if (run->title)
        parts.append(*run->title);
    if (run->count)
        parts.append(Wording::items(*run->count));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

void AppMenu::refresh()
{
    apply(rows(state()));
}

void AppMenu::downloadsChanged()
{
    // A download's progress comes many times a second: the rows follow it at most four times a
    // second; a download that starts, ends or fails shows at once.
    const Intelligence* intelligence = m_sources.intelligence;
    const std::pair kinds{intelligence->modelState().kind, intelligence->packState().kind};
    const bool progressOnly = kinds == m_downloadKinds && (kinds.first == ModelState::Kind::downloading ||
                                                           kinds.second == ModelState::Kind::downloading);
    m_downloadKinds = kinds;
    if (progressOnly)
        m_pace->request();
    else
        m_pace->now();
}

void AppMenu::apply(const QList<MenuRow>& rows)
{
    if (std::equal(rows.begin(), rows.end(), m_rows.begin(), m_rows.end()))
        return;
    reshape(m_menu, m_rows, rows);
    m_rows = rows;
    answerKeys();
}

void AppMenu::answerKeys()
{
    // Shortcuts of the open menu's window, which a tray host never sees, so it shows no key of its own.
    // One of them may be answering now: it goes once that is done.
    for (QShortcut* key : std::as_const(m_keys)) {
        key->setEnabled(false);
        key->deleteLater();
    }
    m_keys.clear();
    for (const MenuRow& row : std::as_const(m_rows)) {
        if (row.key.isEmpty() || !row.isEnabled)
            continue;
        auto* shortcut = new QShortcut(row.key, m_menu);
        connect(shortcut, &QShortcut::activated, this, [this, command = row.command] {
            m_menu->hide();
            perform(command);
        });
        m_keys.append(shortcut);
    }
}

template <typename Shown, typename Rows>
void AppMenu::reshape(QMenu* menu, const Shown& shown, const Rows& rows)
{
    // A tray host names each row by its action: a row that stays keeps its action, so that a click
    // the host sends for it after a row came or went (the host read the menu just before) still
    // reaches it. Only the rows that come or go are added or taken away.
    const QList<QAction*> actions = menu->actions();
    std::vector<std::pair<qsizetype, qsizetype>> kept;
    if (actions.size() == qsizetype(std::size(shown)))
        kept = keptRows(shown, rows);
    std::vector<bool> stays(actions.size(), false);
    for (const auto& [was, is] : kept)
        stays[was] = true;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (stays[i])
            continue;
        // The action of a row that goes may be the one being chosen right now: it goes once that is
        // done.
        menu->removeAction(actions[i]);
        if (QMenu* submenu = actions[i]->menu())
            submenu->deleteLater();
        else
            actions[i]->deleteLater();
    }
    auto next = kept.cbegin();
    for (qsizetype j = 0; j < qsizetype(std::size(rows)); ++j) {
        const MenuRow& row = rows[j];
        if (next != kept.cend() && next->second == j) {
            QAction* action = actions[next->first];
            if (row.kind == MenuRow::Kind::submenu) {
                action->setText(actionText(row.text));
                reshape(action->menu(), shown[next->first].rows, row.rows);
            } else if (row.kind != MenuRow::Kind::separator) {
                showRow(action, row);
            }
            ++next;
        } else {
            insertRow(menu, row, next != kept.cend() ? actions[next->first] : nullptr);
        }
    }
}

void AppMenu::insertRow(QMenu* menu, const MenuRow& row, QAction* before)
{
    switch (row.kind) {
    case MenuRow::Kind::separator:
        menu->insertSeparator(before);
        break;
    case MenuRow::Kind::submenu: {
        auto* submenu = new QMenu(actionText(row.text), menu);
        menu->insertMenu(before, submenu);
        reshape(submenu, std::vector<MenuRow>(), row.rows);
        break;
    }
    case MenuRow::Kind::action:
    case MenuRow::Kind::label: {
        auto* action = new QAction(menu);
        showRow(action, row);
        if (row.kind == MenuRow::Kind::action)
            connect(action, &QAction::triggered, this, [this, command = row.command] { perform(command); });
        menu->insertAction(before, action);
        break;
    }
    }
}

void AppMenu::perform(MenuRow::Command command)
{
    Coordinator* coordinator = m_sources.coordinator;
    Intelligence* intelligence = m_sources.intelligence;
    const auto tidy = [coordinator](QStandardPaths::StandardLocation location) {
        if (coordinator)
            coordinator->openRosace(QStandardPaths::writableLocation(location));
    };
    switch (command) {
    case Command::none:
        return;
    case Command::resumePack:
        if (intelligence)
            intelligence->downloadPack();
        return;
    case Command::installContextAction:
        if (coordinator)
            coordinator->installContextAction();
        return;
    case Command::installUpdate:
        if (m_sources.updates && m_sources.updates->controller())
            m_sources.updates->controller()->checkForUpdates();
        return;
    case Command::toggleRosace:
        if (coordinator)
            coordinator->toggleRosace();
        return;
    case Command::toggleSearch:
        if (coordinator)
            coordinator->toggleSearch();
        return;
    case Command::tidyDesktop:
        tidy(QStandardPaths::DesktopLocation);
        return;
    case Command::tidyDownloads:
        tidy(QStandardPaths::DownloadLocation);
        return;
    case Command::tidyDocuments:
        tidy(QStandardPaths::DocumentsLocation);
        return;
    case Command::chooseFolder:
        // The picker waits for the user: the menu closes first.
        if (coordinator)
            QTimer::singleShot(0, coordinator, &Coordinator::chooseFolderToTidy);
        return;
    case Command::downloadModel:
        if (intelligence)
            intelligence->downloadModel();
        return;
    case Command::undo:
        if (coordinator && coordinator->undoableRun())
            coordinator->undoLastRun();
        return;
    case Command::openMainWindow:
        openMainWindow();
        return;
    case Command::openSettings:
        if (MainWindowModel::shared().tab() != MainTab::general)
            MainWindowModel::shared().setTab(MainTab::general);
        openMainWindow();
        return;
    case Command::quit:
        if (m_sources.quit)
            m_sources.quit();
        return;
    }
}

} // namespace quorvane
