/*
 * Checks global shortcuts from the bottom up: the numbered registry in HotKeys, the two lasting
 * roles that ShortcutRoles keeps on top of it, the short-lived undo and stop keys, and the
 * Coordinator that ties them to windows. Fake keys stand in for the desktop: a test marks
 * combinations as taken, presses keys, then reads which are held and which were attempted.
 * Registration numbers grow with each attempt, refused or not, so many tests use them to prove the
 * order in which candidates were tried. What is stored or taken has to be set up before the roles
 * register.
 */
#include "FakeGlobalKeys.h"
#include "FakeKeyboardLayout.h"
#include "OptionalPrinting.h"
#include "TempTree.h"
#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "app/GlobalTemporaryKeys.h"
#include "app/HotKeys.h"
#include "app/ShortcutRoles.h"
#include "platform/ActiveWindowWatcher.h"
#include "platform/KeyCode.h"

#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::test;
using platform::Shortcut;
namespace KeyCode = platform::KeyCode;

namespace {

using Combination = FakeGlobalKeys::Combination;

const Shortcut altSpace{KeyCode::space, Shortcut::option, "Espace"};
const Shortcut ctrlAltK{40, Shortcut::control | Shortcut::option, "K"};

// Leaves the label out, as a key is held by its code and modifiers alone: the space bar labelled
// "Espace" and the same one labelled "Space" give equal combinations, although the two shortcuts
// differ.
Combination combination(const Shortcut& shortcut)
{
    return {shortcut.keyCode, shortcut.modifiers.toInt()};
}

// The form a shortcut has in the settings: compact JSON as bytes. The type counts as much as the
// content, since the same JSON stored as a QString is not read back.
QByteArray stored(const Shortcut& shortcut)
{
    return QJsonDocument(shortcut.toJson()).toJson(QJsonDocument::Compact);
}

// The registry and both roles over fake keys and user defaults in a temporary folder.
struct Roles
{
    // The order of the members matters: each one is built from those above it, and destruction
    // runs the other way, so the roles go while the registry, the keys and the settings still
    // exist.
    TempTree tree;
    QSettings settings{tree.path("quorvane.conf"), QSettings::IniFormat};
    FakeGlobalKeys keys;
    HotKeys hotKeys{keys, nullptr};
    std::unique_ptr<ShortcutRoles> roles;

    explicit Roles(FakeGlobalKeys::Capabilities capabilities = {true, true, true, false, true})
        : keys(capabilities)
    {
    }
    // Builds the roles on demand rather than with the struct, so that a test can first fill the
    // settings and the taken combinations. It registers nothing: the test calls
    // registerShortcuts() itself.
    ShortcutRoles& load()
    {
        roles = std::make_unique<ShortcutRoles>(hotKeys, &settings);
        return *roles;
    }
    // The numbers of the attempts made for this combination, refused ones included, in the order
    // they were recorded. An empty list means it was never tried.
    QList<quint32> attempted(const Shortcut& shortcut) const
    {
        QList<quint32> ids;
        for (const auto& attempt : keys.attempts) {
            if (attempt.combination == combination(shortcut))
                ids.append(attempt.id);
        }
        return ids;
    }
};

} // namespace

// Lets QVariant carry these types, which the test data columns need. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Shortcut)
Q_DECLARE_METATYPE(std::optional<Shortcut>)

class TestHotKeys : public QObject
{
    Q_OBJECT
private slots:
    // Three attempts use up three numbers: 1 is granted, 2 refused, and 3 goes to the very
    // combination that 1 had. A late event that still carries 1 can therefore not run the newer
    // action.
    void idsAreNeverReused()
    {
        FakeGlobalKeys keys;
        keys.taken.insert(combination(altSpace));
        HotKeys hotKeys(keys, nullptr);
        int fired = 0;
        const auto first = hotKeys.registerKey(KeyCode::r, Shortcut::control, [&] { ++fired; });
        QCOMPARE(first, HotKeys::Registration{1});
        // A refused attempt uses its number up.
        QCOMPARE(hotKeys.registerKey(altSpace.keyCode, altSpace.modifiers, [&] { ++fired; }), std::nullopt);
        hotKeys.unregister(*first);
        // Adds 10 where the first action adds 1, so the final count tells them apart: 10 means
        // this one alone ran, 11 that the released one ran too.
        const auto again = hotKeys.registerKey(KeyCode::r, Shortcut::control, [&] { fired += 10; });
        QCOMPARE(again, HotKeys::Registration{3});
        // Released and never-granted numbers, and 0, reach nothing.
        for (quint32 id : {0u, 1u, 2u})
            hotKeys.dispatch(id);
        QCOMPARE(fired, 0);
        keys.press(KeyCode::r, Shortcut::control);
        QCOMPARE(fired, 10);
    }

    // The action goes on after its own release and still writes through its captures, so the
    // registry must keep the callable alive until it returns, even with its entry gone. The number
    // is kept in a variable declared beforehand because it is known only once registerKey returns.
    void anActionMayReleaseItsOwnKey()
    {
        FakeGlobalKeys keys;
        HotKeys hotKeys(keys, nullptr);
        std::optional<HotKeys::Registration> registration;
        bool fired = false;
        registration = hotKeys.registerKey(KeyCode::escape, {}, [&] {
            hotKeys.unregister(*registration);
            fired = true;
        });
        keys.press(KeyCode::escape, {});
        QVERIFY(fired);
        QVERIFY(keys.held.isEmpty());
    }

    void keyCodeOfACharacter()
    {
        FakeGlobalKeys keys;
        FakeKeyboardLayout azerty;
        // AZERTY: "z" sits where QWERTY has W (13), "w" where QWERTY has Z (6).
        azerty.characters = {{0, "q"}, {6, "w"}, {13, "z"}, {50, "²"}, {90, "z"}};
        HotKeys hotKeys(keys, &azerty);
        // Both 13 and 90 type "z" in this layout, and the lower code is the one expected.
        QCOMPARE(hotKeys.keyCode("z"), 13);
        QCOMPARE(hotKeys.keyCode("²"), 50);
        // The typed character is lower-cased, the argument is not.
        QCOMPARE(hotKeys.keyCode("Z"), std::nullopt);
        QCOMPARE(hotKeys.keyCode("x"), std::nullopt);
        // Without a layout there is nothing to look the character up in, so the answer is empty
        // rather than a QWERTY guess.
        QCOMPARE(HotKeys(keys, nullptr).keyCode("z"), std::nullopt);
    }

    void registeringAtStart_data()
    {
        QTest::addColumn<std::optional<Shortcut>>("storedRosace");
        QTest::addColumn<QList<Shortcut>>("taken");
        QTest::addColumn<Shortcut>("rosace");
        QTest::addColumn<QString>("rosaceError");
        // Also tells how many attempts the rosette needed, as it registers first and refusals use
        // numbers up.
        QTest::addColumn<quint32>("rosaceId"); // 0: none
        QTest::addColumn<bool>("searchRegistered");

        QTest::newRow("both free") << std::optional<Shortcut>() << QList<Shortcut>{}
                                   << Shortcut::defaultRosace() << QString() << 1u << true;
        QTest::newRow("stored shortcut free")
            << std::optional(ctrlAltK) << QList<Shortcut>{} << ctrlAltK << QString() << 1u << true;
        // The stored default is tried twice (1 and 2), then the second default.
        QTest::newRow("default taken")
            << std::optional(Shortcut::defaultRosace()) << QList<Shortcut>{Shortcut::defaultRosace()}
            << Shortcut::fallbackRosace()
            << "Ctrl+Alt+Espace est déjà pris par une autre app : Quorvane utilise "
               "Ctrl+Alt+R. Tu peux en choisir un autre."
            << 3u << true;
        // Attempt 1 is the stored Alt+Espace, refused; attempt 2 is the default, granted. The
        // second default is not needed, and the sentence names both the lost shortcut and the one
        // in use.
        QTest::newRow("stored taken, default free")
            << std::optional(altSpace) << QList<Shortcut>{altSpace} << Shortcut::defaultRosace()
            << "Alt+Espace est déjà pris par une autre app : Quorvane utilise Ctrl+Alt+Espace. Tu peux en "
               "choisir "
               "un autre."
            << 2u << true;
        // With nothing granted, the role goes back to showing the stored Ctrl+Alt+K instead of the
        // last candidate tried, and the sentence offers no replacement. The search's only key is
        // taken as well, so it ends without a registration.
        QTest::newRow("every candidate taken")
            << std::optional(ctrlAltK)
            << QList<Shortcut>{ctrlAltK, Shortcut::defaultRosace(), Shortcut::fallbackRosace(),
                               Shortcut::defaultSearch()}
            << ctrlAltK << "Ctrl+Alt+K est déjà pris par une autre app. Choisis-en un autre." << 0u << false;
    }
    void registeringAtStart()
    {
        QFETCH(std::optional<Shortcut>, storedRosace);
        QFETCH(QList<Shortcut>, taken);
        QFETCH(Shortcut, rosace);
        QFETCH(QString, rosaceError);
        QFETCH(quint32, rosaceId);
        QFETCH(bool, searchRegistered);

        Roles shell;
        // With no stored shortcut the entry stays absent, which is how a first launch looks; the
        // role then starts from its default.
        if (storedRosace)
            shell.settings.setValue("raccourci", stored(*storedRosace));
        for (const Shortcut& shortcut : taken)
            shell.keys.taken.insert(combination(shortcut));
        ShortcutRoles& roles = shell.load();
        roles.registerShortcuts();

        QCOMPARE(roles.shortcut(ShortcutRole::rosace), rosace);
        QCOMPARE(roles.shortcutError(ShortcutRole::rosace).value_or(QString()), rosaceError);
        const std::optional<HotKeys::Registration> registration = roles.registration(ShortcutRole::rosace);
        // A default-built registration has the number 0, so a role without a key compares equal to
        // the 0 in the table.
        QCOMPARE(registration.value_or(HotKeys::Registration{}).id, rosaceId);
        if (registration)
            QVERIFY(shell.keys.held.value(registration->id) == combination(rosace));
        // The shortcut asked for goes first, as number 1.
        QCOMPARE(shell.attempted(storedRosace.value_or(Shortcut::defaultRosace())).first(), 1u);
        QCOMPARE(roles.registration(ShortcutRole::search).has_value(), searchRegistered);
        // For the search, a sentence is there exactly when the key is not.
        QCOMPARE(roles.shortcutError(ShortcutRole::search).has_value(), !searchRegistered);
        // A fallback lasts until the next launch: the stored shortcut stays.
        QCOMPARE(ShortcutRoles::loadShortcut(ShortcutRole::rosace, &shell.settings),
                 storedRosace.value_or(Shortcut::defaultRosace()));
    }

    // The rosette takes number 1 and the search number 2. Their combinations differ only by Shift,
    // so the press also shows that modifiers decide which role is activated.
    void bothRolesNumberedInOrder()
    {
        Roles shell;
        ShortcutRoles& roles = shell.load();
        roles.registerShortcuts();
        QCOMPARE(roles.registration(ShortcutRole::rosace), HotKeys::Registration{1});
        QCOMPARE(roles.registration(ShortcutRole::search), HotKeys::Registration{2});
        QVERIFY(shell.keys.isHeld(KeyCode::space, Shortcut::control | Shortcut::option | Shortcut::shift));
        QSignalSpy activated(&roles, &ShortcutRoles::activated);
        shell.keys.press(KeyCode::space, Shortcut::control | Shortcut::option | Shortcut::shift);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().value<ShortcutRole>(), ShortcutRole::search);
    }

    // Each value must lead to the default without an error. The third holds a perfectly readable
    // shortcut, but as text: only its type makes it unusable.
    void unreadableStoredShortcuts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("not JSON") << QVariant(QByteArray("ctrl+alt+k"));
        QTest::newRow("a member missing") << QVariant(QByteArray(R"({"keyCode":40,"modifiers":3})"));
        QTest::newRow("text, not data") << QVariant(QString::fromLatin1(stored(ctrlAltK)));
        QTest::newRow("a number") << QVariant(12);
    }
    void unreadableStoredShortcuts()
    {
        QFETCH(QVariant, value);
        Roles shell;
        shell.settings.setValue("raccourciChercher", value);
        // Writes the value out before a second QSettings opens the same file.
        shell.settings.sync();
        QSettings reread(shell.tree.path("quorvane.conf"), QSettings::IniFormat);
        QCOMPARE(ShortcutRoles::loadShortcut(ShortcutRole::search, &reread), Shortcut::defaultSearch());
    }

    // Without any global key, nothing is tried and each role says what to bind instead.
    void noGlobalKeysOnThisDesktop()
    {
        Roles shell(FakeGlobalKeys::Capabilities{});
        ShortcutRoles& roles = shell.load();
        roles.registerShortcuts();
        QVERIFY(shell.keys.attempts.isEmpty());
        // The role still has a shortcut to show, although no key stands behind it.
        QCOMPARE(roles.shortcut(ShortcutRole::rosace), Shortcut::defaultRosace());
        QCOMPARE(*roles.shortcutError(ShortcutRole::rosace),
                 "Ce bureau ne prête pas de raccourci global à Quorvane. Associe « quorvane --rosace » à une "
                 "touche dans les réglages de raccourcis du bureau.");
        QVERIFY(roles.shortcutError(ShortcutRole::search)->contains("« quorvane --chercher »"));
    }

    // One long sequence on the same roles, where each step starts from what the last one left. In
    // particular, the refusal given to the rosette early on stays until the search gives up
    // Ctrl+Alt+Maj+Espace near the end.
    void changingAShortcut()
    {
        Roles shell;
        ShortcutRoles& roles = shell.load();
        roles.registerShortcuts();
        const auto searchRegistration = roles.registration(ShortcutRole::search);

        // The rosette's own shortcut for the search: refused, nothing else moves.
        roles.setShortcut(Shortcut::defaultRosace(), ShortcutRole::search);
        QCOMPARE(*roles.shortcutError(ShortcutRole::search),
                 "Ctrl+Alt+Espace ouvre déjà la rosace. Choisis-en un autre.");
        QCOMPARE(roles.shortcut(ShortcutRole::search), Shortcut::defaultSearch());
        // The same number as before shows that the search's key was never let go: registering it
        // again would have used a new one.
        QCOMPARE(roles.registration(ShortcutRole::search), searchRegistration);
        roles.setShortcut(Shortcut::defaultSearch(), ShortcutRole::rosace);
        QCOMPARE(*roles.shortcutError(ShortcutRole::rosace),
                 "Ctrl+Alt+Maj+Espace ouvre déjà « Chercher des fichiers ». Choisis-en un autre.");

        // Taken by another program: the old key is held again and stays stored.
        shell.keys.taken.insert(combination(ctrlAltK));
        roles.setShortcut(ctrlAltK, ShortcutRole::search);
        QCOMPARE(*roles.shortcutError(ShortcutRole::search),
                 "Ctrl+Alt+K est déjà pris par une autre app. Choisis-en un autre.");
        QCOMPARE(roles.shortcut(ShortcutRole::search), Shortcut::defaultSearch());
        QVERIFY(shell.keys.isHeld(KeyCode::space, Shortcut::defaultSearch().modifiers));
        // A refused shortcut writes nothing, so the entry is still absent and the default still
        // comes from the code.
        QVERIFY(!shell.settings.contains("raccourciChercher"));

        // Same key and modifiers as the rosette's but another label: a shortcut like any other, and
        // taken here by our own rosette.
        const Shortcut sameKeyOtherLabel{KeyCode::space, Shortcut::defaultRosace().modifiers, "Space"};
        roles.setShortcut(sameKeyOtherLabel, ShortcutRole::search);
        QVERIFY(roles.shortcutError(ShortcutRole::search)
                    ->endsWith("est déjà pris par une autre app. "
                               "Choisis-en un autre."));

        // Free: held, stored, and the sentence goes; so does the rosette's, as Ctrl+Alt+Maj+Espace
        // no longer opens the search.
        shell.keys.taken.clear();
        // Created after the refusals, so it counts only what the next call changes: first the
        // search's own sentence, then the rosette's.
        QSignalSpy errorChanged(&roles, &ShortcutRoles::shortcutErrorChanged);
        roles.setShortcut(ctrlAltK, ShortcutRole::search);
        QCOMPARE(roles.shortcut(ShortcutRole::search), ctrlAltK);
        QCOMPARE(roles.shortcutError(ShortcutRole::search), std::nullopt);
        QCOMPARE(roles.shortcutError(ShortcutRole::rosace), std::nullopt);
        QCOMPARE(errorChanged.size(), 2);
        QCOMPARE(errorChanged.at(0).at(0).value<ShortcutRole>(), ShortcutRole::search);
        QCOMPARE(errorChanged.at(1).at(0).value<ShortcutRole>(), ShortcutRole::rosace);
        QVERIFY(shell.keys.isHeld(ctrlAltK.keyCode, ctrlAltK.modifiers));
        QVERIFY(!shell.keys.isHeld(KeyCode::space, Shortcut::defaultSearch().modifiers));
        QCOMPARE(ShortcutRoles::loadShortcut(ShortcutRole::search, &shell.settings), ctrlAltK);
    }

    // A new search shortcut refused because the rosette held the same keys under another label:
    // the refusal goes once the rosette lets them go, and the search keeps its own key.
    void refusalCausedByTheOtherRolesKeys()
    {
        Roles shell;
        ShortcutRoles& roles = shell.load();
        roles.registerShortcuts();
        const Shortcut sameKeysOtherLabel{KeyCode::space, Shortcut::defaultRosace().modifiers, "Space"};
        roles.setShortcut(sameKeysOtherLabel, ShortcutRole::search);
        // The sentence says "Espace" although the refused shortcut is labelled "Space".
        QCOMPARE(*roles.shortcutError(ShortcutRole::search),
                 "Ctrl+Alt+Espace est déjà pris par une autre app. Choisis-en un autre.");
        roles.setShortcut(ctrlAltK, ShortcutRole::rosace);
        QCOMPARE(roles.shortcutError(ShortcutRole::search), std::nullopt);
        // Losing the refusal does not apply the refused shortcut after the fact: its keys are free
        // now, yet the search stays on its default until the user chooses again.
        QCOMPARE(roles.shortcut(ShortcutRole::search), Shortcut::defaultSearch());
        QVERIFY(shell.keys.isHeld(KeyCode::space, Shortcut::defaultSearch().modifiers));
    }

    // Each temporary key has at most one registration and one action at a time. Undo depends on
    // the layout, while stop is plain Escape.
    void temporaryKeys()
    {
        using Key = platform::TemporaryKeys::Key;
        FakeGlobalKeys keys;
        FakeKeyboardLayout azerty;
        azerty.characters = {{6, "w"}, {13, "z"}};
        HotKeys hotKeys(keys, &azerty);
        GlobalTemporaryKeys temporary(hotKeys);
        int undone = 0;
        int stopped = 0;

        // Ctrl and the key that types "z" here.
        QVERIFY(temporary.grab(Key::undo, [&] { ++undone; }));
        QVERIFY(keys.isHeld(13, Shortcut::control));
        keys.press(13, Shortcut::control);
        QCOMPARE(undone, 1);
        // Taken again: one key, the new action.
        QVERIFY(temporary.grab(Key::undo, [&] { undone += 10; }));
        QCOMPARE(keys.held.size(), 1);
        keys.press(13, Shortcut::control);
        // 1 from the first action plus 10 from the second. A total of 12 would mean the replaced
        // action had run again.
        QCOMPARE(undone, 11);

        QVERIFY(temporary.grab(Key::stop, [&] { ++stopped; }));
        keys.press(KeyCode::escape, {});
        QCOMPARE(stopped, 1);
        temporary.release(Key::undo);
        // Releasing a key that is no longer held does nothing; Escape, grabbed separately, is the
        // one left.
        temporary.release(Key::undo);
        QCOMPARE(keys.held.size(), 1);
        QVERIFY(keys.isHeld(KeyCode::escape, {}));
        temporary.release(Key::stop);
        QVERIFY(keys.held.isEmpty());

        // A key another program holds.
        keys.taken.insert(Combination{KeyCode::escape, 0});
        // The caller learns of the refusal from the result alone, and no half-made registration
        // stays behind.
        QVERIFY(!temporary.grab(Key::stop, [] {}));
        QVERIFY(keys.held.isEmpty());
    }

    // The layout types "ζ" but no "z", so the lookup finds nothing and undo falls back to the
    // fixed key code for Z. Without that fallback such a layout would have no undo key.
    void undoKeyWithoutAZInTheLayout()
    {
        FakeGlobalKeys keys;
        FakeKeyboardLayout greek;
        greek.characters = {{6, "ζ"}};
        HotKeys hotKeys(keys, &greek);
        GlobalTemporaryKeys temporary(hotKeys);
        QVERIFY(temporary.grab(platform::TemporaryKeys::Key::undo, [] {}));
        QVERIFY(keys.isHeld(KeyCode::z, Shortcut::control));
    }

    // Where every key asks the user first, the toasts do without theirs.
    void noTemporaryKeysWhereTheDesktopAsks()
    {
        FakeGlobalKeys keys(FakeGlobalKeys::Capabilities{true, false, false, true, false});
        HotKeys hotKeys(keys, nullptr);
        GlobalTemporaryKeys temporary(hotKeys);
        QVERIFY(!temporary.grab(platform::TemporaryKeys::Key::stop, [] {}));
        // No attempt at all: the grab gives up on the capabilities alone, before the registry
        // could make the desktop ask.
        QVERIFY(keys.attempts.isEmpty());
    }

    // Another application becoming active takes Escape from a run under way; the keyboard back in
    // the window that had it before ours does not.
    void anotherApplicationTakesTheTemporaryKeys()
    {
        TempTree tree;
        QSettings settings(tree.path("quorvane.conf"), QSettings::IniFormat);
        FakeGlobalKeys keys;
        platform::ActiveWindowWatcher watcher;
        // Carries plain pointers, so the settings, keys and watcher are declared before the
        // coordinator and outlive it.
        ShellBackends backends;
        backends.settings = &settings;
        backends.globalKeys = &keys;
        backends.activeWindows = &watcher;
        Coordinator coordinator(backends);
        coordinator.start();
        int stopped = 0;
        coordinator.registerStopHotKey([&] { ++stopped; });
        keys.press(KeyCode::escape, {});
        QCOMPARE(stopped, 1);
        // True stands for the keyboard going back to the earlier window. The stop key stays
        // registered and, as the next press shows, still runs its action.
        emit watcher.otherApplicationActivated(true);
        QVERIFY(coordinator.hasStopHotKey());
        keys.press(KeyCode::escape, {});
        QCOMPARE(stopped, 2);
        emit watcher.otherApplicationActivated(false);
        // Both sides have to agree: the key is free for the other application, and the coordinator
        // no longer counts it as its own.
        QVERIFY(!keys.isHeld(KeyCode::escape, {}));
        QVERIFY(!coordinator.hasStopHotKey());
        // The permanent keys stay.
        QVERIFY(keys.isHeld(KeyCode::space, Shortcut::defaultRosace().modifiers));
    }

    // The coordinator registers both roles at start; their keys open the rosette and the search window.
    void coordinatorRoles()
    {
        TempTree tree;
        QSettings settings(tree.path("quorvane.conf"), QSettings::IniFormat);
        FakeGlobalKeys keys;
        ShellBackends backends;
        backends.settings = &settings;
        backends.globalKeys = &keys;
        Coordinator coordinator(backends);
        // Building the coordinator takes no key; that waits for start().
        QVERIFY(keys.held.isEmpty());
        coordinator.start();
        keys.press(KeyCode::space, Shortcut::defaultRosace().modifiers);
        QVERIFY(coordinator.rosacePanel()->isVisible());
        // The same key closes what it opened, for the rosette here and for the search results
        // below.
        keys.press(KeyCode::space, Shortcut::defaultRosace().modifiers);
        QVERIFY(!coordinator.rosacePanel()->isVisible());
        keys.press(KeyCode::space, Shortcut::defaultSearch().modifiers);
        QVERIFY(coordinator.resultsPanel()->isVisible());
        keys.press(KeyCode::space, Shortcut::defaultSearch().modifiers);
        QVERIFY(!coordinator.resultsPanel()->isVisible());
    }
};

QTEST_MAIN(TestHotKeys)
#include "tst_hot_keys.moc"
