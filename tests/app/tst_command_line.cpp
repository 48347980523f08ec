#include "TempTree.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Coordinator.h"
#include "app/FloatingPanel.h"

#include <QSettings>
#include <QtTest>

using namespace quorvane;
using platform::InstanceRequest;
using Command = InstanceRequest::Command;

Q_DECLARE_METATYPE(CommandLine::Parsed)

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Parsed>("expected");
        const auto request = [](Command command, QStringList paths = {}) {
            return CommandLine::Parsed(InstanceRequest{command, paths});
        };
        QTest::newRow("nothing") << QStringList{} << request(Command::activate);
        QTest::newRow("rosette") << QStringList{"--rosace"} << request(Command::toggleRosette);
        QTest::newRow("search") << QStringList{"--chercher"} << request(Command::toggleSearch);
        QTest::newRow("help") << QStringList{"--rosace", "--help"}
                              << CommandLine::Parsed(CommandLine::Help{});
        QTest::newRow("absolute and relative paths")
            << QStringList{"/home/léa/Bureau/facture.pdf", "photos/../été 2024.jpg", "./a b"}
            << request(Command::openPaths,
                       {"/home/léa/Bureau/facture.pdf", "/home/léa/Téléchargements/été 2024.jpg",
                        "/home/léa/Téléchargements/a b"});
        QTest::newRow("a name that starts with a dash, after --")
            << QStringList{"--", "-brouillon.txt", "--rosace"}
            << request(Command::openPaths,
                       {"/home/léa/Téléchargements/-brouillon.txt", "/home/léa/Téléchargements/--rosace"});
        QTest::newRow("a lone dash is a file")
            << QStringList{"-"} << request(Command::openPaths, {"/home/léa/Téléchargements/-"});
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Parsed, expected);
        QCOMPARE(CommandLine::parse(arguments, "/home/léa/Téléchargements"), expected);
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
        const CommandLine::Parsed parsed = CommandLine::parse(arguments, "/tmp");
        QCOMPARE(parsed, CommandLine::Parsed(CommandLine::Invalid{message}));
    }

    void tooManyPaths()
    {
        const QStringList paths(InstanceRequest::maxPaths + 1, QStringLiteral("f"));
        QVERIFY(std::holds_alternative<CommandLine::Invalid>(CommandLine::parse(paths, "/tmp")));
        const QStringList most(InstanceRequest::maxPaths, QStringLiteral("f"));
        QVERIFY(std::holds_alternative<InstanceRequest>(CommandLine::parse(most, "/tmp")));
    }

    void quitWaitsForTheRun()
    {
        // Quitting during a run: the process ends when the run ends, whatever its outcome; while
        // idle, at once. Each request made meanwhile is answered.
        test::TempTree tree;
        QSettings settings(tree.path("quorvane.conf"), QSettings::IniFormat);
        Coordinator coordinator(ShellBackends{nullptr, nullptr, &settings, tree.path("journal.sqlite")});
        int quits = 0;
        Application application(coordinator, [&] { ++quits; });
        application.startUp(true);
        QVERIFY(coordinator.isStarted());
        QVERIFY(application.isDefaultLaunch());
        coordinator.setRun(Task());
        application.requestQuit();
        application.requestQuit();
        QCOMPARE(quits, 0);
        QCOMPARE(coordinator.whenIdle(), 2);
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
        // open the rosette on them.
        application.deliver(InstanceRequest{Command::openPaths, {"/tmp/a.pdf", "/tmp/b.jpg"}});
        QVERIFY(coordinator.isStarted());
        QVERIFY(application.hasReceivedLink());
        QCOMPARE(coordinator.selection(), QStringList({"/tmp/a.pdf", "/tmp/b.jpg"}));
        QVERIFY(coordinator.rosacePanel()->isVisible());
        application.startUp(false);
        QVERIFY(!application.isDefaultLaunch());
        application.deliver(InstanceRequest{Command::toggleRosette, {}});
        QVERIFY(!coordinator.rosacePanel()->isVisible());
        application.deliver(InstanceRequest{Command::toggleRosette, {}});
        QVERIFY(coordinator.rosacePanel()->isVisible());
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
