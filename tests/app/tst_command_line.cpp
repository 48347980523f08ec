/*
 * Checks how command-line arguments become one request, on two independent readers: the
 * application's `CommandLine::parse()` and the lighter `launcher::request()`, which may decline
 * and leave the arguments to the application. Table rows give the raw arguments, the current
 * folder and the expected reading. Where both readers are tested, `launcherAgrees()` compares what
 * they would send as frames, so a change to one reader's path rules has to be matched in the
 * other. The last two tests go further and hand requests to an `Application` over a real
 * `Coordinator`, with settings and journal in a temporary tree.
 */
#include "TempTree.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "app/main/LauncherRequest.h"

#include <QFileInfo>
#include <QSettings>
#include <QtTest>

using namespace quorvane;
using platform::InstanceRequest;
using Command = InstanceRequest::Command;

// Lets Qt Test store this type in a table column and fetch it back with `QFETCH`. It has to stand
// at global scope, ahead of the first `addColumn<CommandLine::Parsed>()`.
Q_DECLARE_METATYPE(CommandLine::Parsed)

namespace {

// Turns rows written as readable text into the raw bytes a process receives. A `QString` cannot
// hold a name that is not UTF-8, so the tables that need such names build their `QByteArray` lists
// directly.
QList<QByteArray> bytes(const QStringList& arguments)
{
    QList<QByteArray> encoded;
    for (const QString& argument : arguments)
        encoded.append(argument.toUtf8());
    return encoded;
}

// The payloads that `quorvane` sends itself for these arguments, when it reads them without the
// application; none when it leaves them to the application.
std::optional<QList<QByteArray>> launcherPayloads(const QList<QByteArray>& arguments,
                                                  const QByteArray& folder)
{
    // The views borrow the bytes of `arguments` and copy nothing, so they are valid only while
    // that list lives unchanged; here it outlasts the call.
    std::vector<std::string_view> views;
    for (const QByteArray& argument : arguments)
        views.emplace_back(argument.constData(), std::size_t(argument.size()));
    const auto payloads =
        launcher::request(views, std::string_view(folder.constData(), std::size_t(folder.size())));
    // Declining is kept apart from an empty list of payloads: callers test `has_value()` to learn
    // whether the launcher read the arguments at all.
    if (!payloads)
        return std::nullopt;
    QList<QByteArray> frames;
    for (const std::string& payload : *payloads)
        frames.append(QByteArray::fromStdString(payload));
    return frames;
}

// What `quorvane` sends itself is what the application's command line would send: the same
// request, never another.
bool launcherAgrees(const QList<QByteArray>& arguments, const QByteArray& folder)
{
    const std::optional<QList<QByteArray>> sent = launcherPayloads(arguments, folder);
    // An argument list the launcher declines counts as agreement, so this function alone would
    // also pass for a launcher that reads nothing. The `read` column of
    // `launcherReadsTheUsualRequests()` is what pins down which ones it must read.
    if (!sent)
        return true;
    const CommandLine::Parsed parsed = CommandLine::parse(arguments, folder);
    // Null when the application reads the arguments as help or as an error. The launcher has sent
    // something by this point, so that is a disagreement and the result is false.
    const auto* request = std::get_if<InstanceRequest>(&parsed);
    return request && request->toFrames() == *sent;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix `_data` first fills
// the table for the slot of the same name without it. Renaming one of a pair means renaming the
// other.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Parsed>("expected");
        // Sets only the command and the paths. The refusal and the unreadable paths keep their
        // defaults, so a row also fails if `parse()` fills in either of them.
        const auto request = [](Command command, QStringList paths = {}) {
            return CommandLine::Parsed(InstanceRequest{command, paths});
        };
        QTest::newRow("nothing") << QStringList{} << request(Command::activate);
        QTest::newRow("rosette") << QStringList{"--rosace"} << request(Command::toggleRosette);
        QTest::newRow("search") << QStringList{"--chercher"} << request(Command::toggleSearch);
        // Help wins over a request given before it, instead of counting as a second request.
        QTest::newRow("help") << QStringList{"--rosace", "--help"}
                              << CommandLine::Parsed(CommandLine::Help{});
        // Relative names are joined to the folder that `parse()` passes below, then cleaned:
        // `photos/..` cancels out and `./` is dropped. The absolute path ignores the folder.
        QTest::newRow("absolute and relative paths")
            << QStringList{"/home/léa/Bureau/facture.pdf", "photos/../été 2024.jpg", "./a b"}
            << request(Command::openPaths,
                       {"/home/léa/Bureau/facture.pdf", "/home/léa/Téléchargements/été 2024.jpg",
                        "/home/léa/Téléchargements/a b"});
        // After `--`, options lose their meaning: `--rosace` is here the name of a file.
        QTest::newRow("a name that starts with a dash, after --")
            << QStringList{"--", "-brouillon.txt", "--rosace"}
            << request(Command::openPaths,
                       {"/home/léa/Téléchargements/-brouillon.txt", "/home/léa/Téléchargements/--rosace"});
        QTest::newRow("a lone dash is a file")
            << QStringList{"-"} << request(Command::openPaths, {"/home/léa/Téléchargements/-"});
        // Qt would read these as its resources' paths: they are files like any other.
        QTest::newRow("names that begin with a colon")
            << QStringList{"--", ":memo.txt", ":/notes", "/home/léa/:x"}
            << request(Command::openPaths, {"/home/léa/Téléchargements/:memo.txt",
                                            "/home/léa/Téléchargements/:/notes", "/home/léa/:x"});
        QTest::newRow("a colon name alone")
            << QStringList{":memo.txt"}
            << request(Command::openPaths, {"/home/léa/Téléchargements/:memo.txt"});
        // With no path after it, `--` asks for the same thing as no argument at all, not for an
        // empty selection.
        QTest::newRow("a context action run on nothing") << QStringList{"--"} << request(Command::activate);
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Parsed, expected);
        QCOMPARE(CommandLine::parse(bytes(arguments), "/home/léa/Téléchargements"), expected);
        QVERIFY(launcherAgrees(bytes(arguments), "/home/léa/Téléchargements"));
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{"--ranger"} << "Option inconnue : --ranger";
        QTest::newRow("two requests")
            << QStringList{"--rosace", "--chercher"}
            << "Une seule demande à la fois : --rosace, --chercher ou des fichiers.";
        QTest::newRow("a request and files")
            << QStringList{"/tmp/a", "--rosace"}
            << "Une seule demande à la fois : --rosace, --chercher ou des fichiers.";
        QTest::newRow("an empty path") << QStringList{""} << "Un chemin vide n'est pas un fichier.";
    }
    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const CommandLine::Parsed parsed = CommandLine::parse(bytes(arguments), "/tmp");
        // `Invalid` carries its message, so the comparison covers the exact wording shown to the
        // user.
        QCOMPARE(parsed, CommandLine::Parsed(CommandLine::Invalid{message}));
    }

    // Names are bytes: each arrives as the file system holds it, or the selection is refused with
    // a reason the running instance shows; a name is never turned into another.
    void hostileNames_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<CommandLine::Parsed>("expected");
        // A refusal carries no paths: one offending path refuses the whole selection, and the
        // valid ones beside it are not opened.
        const auto refused = [](InstanceRequest::Refusal refusal) {
            InstanceRequest request{Command::refusePaths, {}};
            request.refusal = refusal;
            return CommandLine::Parsed(request);
        };
        // `paths` holds the names that decode as UTF-8, `unreadable` the cleaned absolute bytes of
        // those that do not. Decoding the latter would put U+FFFD, bytes EF BF BD, in place of the
        // bad byte, and `facture\xFF.pdf` would then become the name of its twin, a different
        // file.
        const auto opened = [](QStringList paths, QList<QByteArray> unreadable = {}) {
            InstanceRequest request{Command::openPaths, paths};
            request.unreadablePaths = unreadable;
            return CommandLine::Parsed(request);
        };
        // A path that is not UTF-8 travels as its bytes beside the others, and alone too, as a
        // relative name in a folder that is not UTF-8 does below: the running instance says whose
        // name is unreadable.
        QTest::newRow("not UTF-8 beside its replacement-character twin")
            << QList<QByteArray>{"--", "/h/Bad/facture\xFF.pdf", "/h/Bad/facture\xEF\xBF\xBD.pdf"}
            << QByteArray("/h")
            << opened({QString::fromUtf8("/h/Bad/facture\xEF\xBF\xBD.pdf")}, {"/h/Bad/facture\xFF.pdf"});
        // Cleaning works on undecoded bytes: `.` is dropped, `x\xFF` cancels with `..`, and the
        // trailing slash of `caf\xE9/` goes. `ok.txt` still travels as text because the folder
        // itself is valid UTF-8.
        QTest::newRow("relative names that are not UTF-8, cleaned as bytes")
            << QList<QByteArray>{"--", "ok.txt", "Bad/./x\xFF/../caf\xE9.txt", "caf\xE9/"}
            << QByteArray("/h/\xC3\xA9t\xC3\xA9")
            << opened({QString::fromUtf8("/h/\xC3\xA9t\xC3\xA9/ok.txt")},
                      {"/h/\xC3\xA9t\xC3\xA9/Bad/caf\xE9.txt", "/h/\xC3\xA9t\xC3\xA9/caf\xE9"});
        // It is the joined path that must decode, not the argument: `a.txt` is plain ASCII, yet
        // the byte FE of the folder makes `/h/\xFE/a.txt` unreadable.
        QTest::newRow("a relative name in a folder that is not UTF-8, beside an absolute one")
            << QList<QByteArray>{"--", "a.txt", "/h/b.txt"} << QByteArray("/h/\xFE")
            << opened({"/h/b.txt"}, {"/h/\xFE/a.txt"});
        // 2 + 1098 = 1100 bytes, over the limit of 1023. The length rule holds for unreadable
        // paths too, and the valid `/h/b.txt` does not save the selection.
        QTest::newRow("a path not UTF-8 of 1100 bytes")
            << QList<QByteArray>{"/h/b.txt", "/\xFE" + QByteArray(1098, 'p')} << QByteArray("/h")
            << refused(InstanceRequest::Refusal::pathTooLong);
        // 5000 readable names and one unreadable make 5001: the limit is on the sum of both lists,
        // not on each.
        QTest::newRow("too many paths, counting those not UTF-8")
            << QList<QByteArray>(InstanceRequest::maxPaths, "f") + QList<QByteArray>{"\xFE"}
            << QByteArray("/h") << refused(InstanceRequest::Refusal::tooManyPaths);
        QTest::newRow("the twin alone is its own name")
            << QList<QByteArray>{"--", "Bad/facture\xEF\xBF\xBD.pdf"} << QByteArray("/h")
            << opened({QString::fromUtf8("/h/Bad/facture\xEF\xBF\xBD.pdf")});
        // The literal is split because `f`, `a` and `c` are hexadecimal digits and would otherwise
        // extend the escape `\xBF`. The expected text keeps the mark because `/h/` precedes it:
        // `fromUtf8()` drops a mark only at the very start of its input.
        QTest::newRow("a name that begins with a byte-order mark keeps it")
            << QList<QByteArray>{"--", "\xEF\xBB\xBF"
                                       "facture.pdf"}
            << QByteArray("/h")
            << opened({QString::fromUtf8("/h/\xEF\xBB\xBF"
                                         "facture.pdf")});
        // The list of readable paths may be empty: the command is still `openPaths`, with the
        // unreadable one alone.
        QTest::newRow("a relative name in a folder that is not UTF-8")
            << QList<QByteArray>{"--", "a.txt"} << QByteArray("/h/\xFE") << opened({}, {"/h/\xFE/a.txt"});
        QTest::newRow("a folder whose name is not UTF-8")
            << QList<QByteArray>{"--", "/h/T/dossier-\xE9"} << QByteArray("/h")
            << opened({}, {"/h/T/dossier-\xE9"});
        QTest::newRow("an absolute name there needs no folder")
            << QList<QByteArray>{"--", "/h/a.txt"} << QByteArray("/h/\xFE") << opened({"/h/a.txt"});
        // The current folder was removed, or its path is longer than the system tells.
        QTest::newRow("a relative name without a current folder")
            << QList<QByteArray>{"--", "/h/a.txt", "a.txt"} << QByteArray()
            << refused(InstanceRequest::Refusal::unknownFolder);
        QTest::newRow("an absolute name needs none")
            << QList<QByteArray>{"--", "/h/a.txt"} << QByteArray() << opened({"/h/a.txt"});
        // Nothing is unescaped, split or expanded: each argument is one name, whatever characters
        // it holds.
        QTest::newRow("shell characters, a newline, a leading dash")
            << QList<QByteArray>{"--", "l'été \"cité\" $HOME `id`;x\\", "ligne\nnouvelle", "-n"}
            << QByteArray("/h")
            << opened({"/h/l'été \"cité\" $HOME `id`;x\\", "/h/ligne\nnouvelle", "/h/-n"});
        QTest::newRow("a 255-byte name") << QList<QByteArray>{"--", QByteArray(255, 'n')} << QByteArray("/h")
                                         << opened({"/h/" + QString(255, 'n')});
        // 1 + 1022 = 1023 bytes, exactly `maxPathBytes`: the limit is inclusive.
        QTest::newRow("a path of 1023 bytes") << QList<QByteArray>{'/' + QByteArray(1022, 'p')}
                                              << QByteArray("/h") << opened({'/' + QString(1022, 'p')});
        QTest::newRow("a path of 1100 bytes")
            << QList<QByteArray>{'/' + QByteArray(1099, 'p')} << QByteArray("/h")
            << refused(InstanceRequest::Refusal::pathTooLong);
        // Each `f` resolves to the same `/h/f`, so this also shows that repeated paths are counted
        // one by one and not merged before the check.
        QTest::newRow("too many paths")
            << QList<QByteArray>(InstanceRequest::maxPaths + 1, "f") << QByteArray("/h")
            << refused(InstanceRequest::Refusal::tooManyPaths);
    }
    void hostileNames()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QByteArray, folder);
        QFETCH(CommandLine::Parsed, expected);
        QCOMPARE(CommandLine::parse(arguments, folder), expected);
        QVERIFY(launcherAgrees(arguments, folder));
    }

    // `quorvane` hands the usual requests over by itself, and leaves to the application every
    // argument that only it reads as it must: what it sends is checked against the application's
    // reading above, and here, which arguments it reads at all.
    void launcherReadsTheUsualRequests_data()
    {
        // `read` is true when the launcher must build the payloads itself. False does not mean the
        // arguments are wrong: the application accepts several of these, such as a path with `..`,
        // which it cleans first.
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<bool>("read");
        QTest::newRow("nothing") << QList<QByteArray>{} << QByteArray("/h") << true;
        QTest::newRow("rosette") << QList<QByteArray>{"--rosace"} << QByteArray("/h") << true;
        QTest::newRow("search") << QList<QByteArray>{"--chercher"} << QByteArray("/h") << true;
        QTest::newRow("files, absolute and relative")
            << QList<QByteArray>{"/h/Bureau/facture.pdf", "été 2024.jpg", "photos/a b"}
            << QByteArray("/h/Léa") << true;
        // This folder already ends in a slash, unlike the others in the table, so the join is a
        // case of its own; `launcherAgrees()` compares the result with the application's path.
        QTest::newRow("in the root folder") << QList<QByteArray>{"a.txt"} << QByteArray("/") << true;
        QTest::newRow("the most paths")
            << QList<QByteArray>(InstanceRequest::maxPaths, "f") << QByteArray("/h") << true;
        QTest::newRow("the longest path")
            << QList<QByteArray>{'/' + QByteArray(1022, 'p')} << QByteArray("/h") << true;
        QTest::newRow("help") << QList<QByteArray>{"--help"} << QByteArray("/h") << false;
        QTest::newRow("two requests")
            << QList<QByteArray>{"--rosace", "--chercher"} << QByteArray("/h") << false;
        // The launcher does no cleaning. A path with a `.` or `..` part, a doubled slash or a
        // trailing one goes to the application, so that the cleaning rules live in one reader
        // only.
        QTest::newRow("a dotted part") << QList<QByteArray>{"photos/../a.jpg"} << QByteArray("/h") << false;
        QTest::newRow("a current part") << QList<QByteArray>{"/h/./a.jpg"} << QByteArray("/h") << false;
        QTest::newRow("a doubled slash") << QList<QByteArray>{"/h//a.jpg"} << QByteArray("/h") << false;
        QTest::newRow("a trailing slash") << QList<QByteArray>{"/h/Photos/"} << QByteArray("/h") << false;
        QTest::newRow("the root") << QList<QByteArray>{"/"} << QByteArray("/h") << false;
        QTest::newRow("a byte-order mark") << QList<QByteArray>{"\xEF\xBB\xBF"
                                                                "a.txt"}
                                           << QByteArray("/h") << false;
        // C0 AF would decode to 2F, the slash, but UTF-8 forbids coding a character in more bytes
        // than it needs. The literal is split because `b` is a hexadecimal digit.
        QTest::newRow("an overlong slash") << QList<QByteArray>{"/h/a\xC0\xAF"
                                                                "b"}
                                           << QByteArray("/h") << false;
        // ED A0 80 would decode to U+D800, a surrogate, which UTF-8 excludes although the bytes
        // have the right pattern.
        QTest::newRow("a surrogate") << QList<QByteArray>{"/h/\xED\xA0\x80"} << QByteArray("/h") << false;
        // F4 90 80 80 would decode to U+110000, one past the last code point.
        QTest::newRow("beyond U+10FFFF")
            << QList<QByteArray>{"/h/\xF4\x90\x80\x80"} << QByteArray("/h") << false;
        // C3 announces a two-byte character, and the name ends before the second byte.
        QTest::newRow("a cut sequence") << QList<QByteArray>{"/h/\xC3"} << QByteArray("/h") << false;
        // An empty folder stands for an unknown one. It matters only to relative names: the
        // absolute one three rows down is still read.
        QTest::newRow("no current folder") << QList<QByteArray>{"a.txt"} << QByteArray() << false;
        QTest::newRow("no current folder, after --")
            << QList<QByteArray>{"--", "a.txt"} << QByteArray() << false;
        QTest::newRow("an absolute name without a current folder")
            << QList<QByteArray>{"--", "/h/a.txt"} << QByteArray() << true;
        QTest::newRow("a current folder that is not UTF-8")
            << QList<QByteArray>{"a.txt"} << QByteArray("/h/\xFE") << false;
        // What the file managers' context actions pass.
        QTest::newRow("a selection after --")
            << QList<QByteArray>{"--", "/h/Bureau/facture.pdf", "été 2024.jpg", "-n", "--rosace", "--", "-"}
            << QByteArray("/h/Léa") << true;
        // `:/y` does not begin with a slash, so it is a relative name, under `/h`.
        QTest::newRow("colon names") << QList<QByteArray>{"--", ":memo.txt", "/h/:x", ":/y"}
                                     << QByteArray("/h") << true;
        QTest::newRow("a colon name alone") << QList<QByteArray>{":memo.txt"} << QByteArray("/h") << true;
        QTest::newRow("nothing after --") << QList<QByteArray>{"--"} << QByteArray("/h") << true;
        // Only the first `--` is a separator, and the names on both sides of it form one
        // selection: `a.txt` and `-b.txt`.
        QTest::newRow("paths on both sides of --")
            << QList<QByteArray>{"a.txt", "--", "-b.txt"} << QByteArray("/h") << true;
        // The separator does not count as a path: 5001 arguments, but 5000 names, which is still
        // within the limit.
        QTest::newRow("the most paths after --")
            << QList<QByteArray>{"--"} + QList<QByteArray>(InstanceRequest::maxPaths, "f") << QByteArray("/h")
            << true;
        QTest::newRow("too many paths after --")
            << QList<QByteArray>{"--"} + QList<QByteArray>(InstanceRequest::maxPaths + 1, "f")
            << QByteArray("/h") << false;
        QTest::newRow("an option before --")
            << QList<QByteArray>{"--rosace", "--", "/h/a"} << QByteArray("/h") << false;
        // Without a separator a lone dash is a file, and after one too; before one, the launcher
        // leaves the reading to the application.
        QTest::newRow("a lone dash before --")
            << QList<QByteArray>{"-", "--", "/h/a"} << QByteArray("/h") << false;
        QTest::newRow("an empty name after --") << QList<QByteArray>{"--", ""} << QByteArray("/h") << false;
        QTest::newRow("a dotted part after --")
            << QList<QByteArray>{"--", "../a"} << QByteArray("/h") << false;
    }
    void launcherReadsTheUsualRequests()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QByteArray, folder);
        QFETCH(bool, read);
        // Both checks are needed: this one fixes whether the launcher reads the arguments, the
        // next one that its payloads are right when it does.
        QCOMPARE(launcherPayloads(arguments, folder).has_value(), read);
        QVERIFY(launcherAgrees(arguments, folder));
    }

    void tooManyPaths()
    {
        const QStringList most(InstanceRequest::maxPaths, QStringLiteral("f"));
        QVERIFY(std::holds_alternative<InstanceRequest>(CommandLine::parse(bytes(most), "/tmp")));
        // The command line takes what the selection link carries, no more.
        QCOMPARE(InstanceRequest::maxPaths, 5000);
        // The path rows above write their lengths out, such as 1 + 1022, while the rows on counts
        // derive from `maxPaths`. Changing this limit therefore means changing those rows as well.
        QCOMPARE(InstanceRequest::maxPathBytes, 1023);
    }

    void quitWaitsForTheRun()
    {
        // Quitting during a run: the process ends when the run ends, whatever its outcome; while
        // idle, at once. Each request made meanwhile is answered.
        test::TempTree tree;
        // The tree is declared first and so destroyed last, after the settings and the coordinator
        // that use files in it.
        QSettings settings(tree.path("quorvane.conf"), QSettings::IniFormat);
        Coordinator coordinator(ShellBackends{nullptr, nullptr, &settings, tree.path("journal.sqlite")});
        int quits = 0;
        // The callback stands in for ending the process, so that the test can count the calls. It
        // holds `quits` by reference, which is why the counter is declared before the application.
        Application application(coordinator, [&] { ++quits; });
        application.startUp(true);
        QVERIFY(coordinator.isStarted());
        QVERIFY(application.isDefaultLaunch());
        // A default `Task` is enough to make the coordinator count as busy.
        coordinator.setRun(Task());
        application.requestQuit();
        application.requestQuit();
        QCOMPARE(quits, 0);
        // The two requests wait separately and are not merged into one, so both callbacks fire
        // when the run ends.
        QCOMPARE(coordinator.whenIdle(), 2);
        // Clearing the run calls the waiting callbacks before returning: `quits` goes from 0 to 2
        // with no event loop in between. The request after that finds the coordinator idle and is
        // answered at once, hence 3.
        coordinator.setRun(std::nullopt);
        QCOMPARE(quits, 2);
        application.requestQuit();
        QCOMPARE(quits, 3);
    }

    void deliveries()
    {
        test::TempTree tree;
        QSettings settings(tree.path("quorvane.conf"), QSettings::IniFormat);
        Coordinator coordinator(ShellBackends{nullptr, nullptr, &settings, tree.path("journal.sqlite")});
        Application application(coordinator, [] {});
        // Files handed over before the start-up sequence start the coordinator themselves and
        // open the rosette on them (files of the home folder: the tree is the home here).
        const QString home = QFileInfo(tree.path("")).canonicalFilePath();
        tree.file("a.pdf");
        tree.file("b.jpg");
        qputenv("HOME", QFile::encodeName(home));
        // Delivered before `startUp()` on purpose: the delivery itself has to start the
        // coordinator, which the checks below confirm. `HOME` points at the tree for this call
        // only.
        application.deliver(InstanceRequest{Command::openPaths, {home + "/a.pdf", home + "/b.jpg"}});
        qunsetenv("HOME");
        QVERIFY(coordinator.isStarted());
        QVERIFY(application.hasReceivedLink());
        QCOMPARE(coordinator.selection(), QStringList({home + "/a.pdf", home + "/b.jpg"}));
        QVERIFY(coordinator.rosacePanel()->isVisible());
        application.startUp(false);
        QVERIFY(!application.isDefaultLaunch());
        // The rosette is still open on the files delivered above, so the first toggle hides it and
        // the second shows it again. These checks depend on that state and on their order.
        application.deliver(InstanceRequest{Command::toggleRosette, {}});
        QVERIFY(!coordinator.rosacePanel()->isVisible());
        application.deliver(InstanceRequest{Command::toggleRosette, {}});
        QVERIFY(coordinator.rosacePanel()->isVisible());
    }
};

// Supplies `main()` with the Qt application object that the panels need, then runs the slots. The
// moc output is included below because a class with `Q_OBJECT` is defined in this source file, and
// it must follow the class.
QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
