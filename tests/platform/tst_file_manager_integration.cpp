#include "TempTree.h"
#include "platform/FileManagerIntegration.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::platform;
using namespace quorvane::test;
using FileManager = FileManagerIntegration::FileManager;
using Failure = FileManagerIntegration::Failure;

Q_DECLARE_METATYPE(FileManager)

namespace {

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The command line of an installed action, as the file manager would take it from its file.
QString commandLine(FileManager manager, const QString& path)
{
    const QString text = QString::fromUtf8(read(path));
    if (manager == FileManager::thunar) {
        QXmlStreamReader reader(text);
        bool ours = false;
        QString command;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("unique-id"))
                ours = reader.readElementText() == FileManagerIntegration::thunarUniqueId();
            else if (reader.isStartElement() && reader.name() == QLatin1String("command"))
                command = reader.readElementText();
            if (ours && !command.isEmpty())
                return command;
        }
        return {};
    }
    const QRegularExpressionMatch exec =
        QRegularExpression("^Exec=(.*)$", QRegularExpression::MultilineOption).match(text);
    return exec.captured(1).replace("\\\\", "\\");
}

// Thunar's actions by unique id, with their commands.
QMap<QString, QString> thunarActions(const QString& path)
{
    QMap<QString, QString> actions;
    QXmlStreamReader reader(read(path));
    QString id, command;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("unique-id"))
            id = reader.readElementText();
        else if (reader.isStartElement() && reader.name() == QLatin1String("command"))
            command = reader.readElementText();
        else if (reader.isEndElement() && reader.name() == QLatin1String("action"))
            actions.insert(id, command);
    }
    return actions;
}

const QByteArray userActions = R"(<?xml version="1.0" encoding="UTF-8"?>
<actions>
<action>
	<icon>utilities-terminal</icon>
	<name>Ouvrir un terminal ici</name>
	<unique-id>1234-1</unique-id>
	<command>exo-open --working-directory %f --launch TerminalEmulator</command>
	<description>Exemple &amp; « guillemets »</description>
	<patterns>*</patterns>
	<startup-notify/>
	<directories/>
</action>
<action>
	<icon>image</icon>
	<name>Réduire</name>
	<unique-id>1234-2</unique-id>
	<command>convert %f -resize 50% "%f-petit.jpg"</command>
	<patterns>*.jpg;*.png</patterns>
	<image-files/>
</action>
</actions>
)";

} // namespace

class TestFileManagerIntegration : public QObject
{
    Q_OBJECT
private slots:
    void installAndRemove_data()
    {
        QTest::addColumn<FileManager>("manager");
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<bool>("executable");
        QTest::newRow("nautilus") << FileManager::nautilus
                                  << ".local/share/nautilus/scripts/Ranger avec Quorvane" << true;
        QTest::newRow("caja") << FileManager::caja << ".config/caja/scripts/Ranger avec Quorvane" << true;
        QTest::newRow("dolphin") << FileManager::dolphin
                                 << ".local/share/kio/servicemenus/quorvane-ranger.desktop" << true;
        QTest::newRow("nemo") << FileManager::nemo << ".local/share/nemo/actions/quorvane-ranger.nemo_action"
                              << false;
        QTest::newRow("thunar") << FileManager::thunar << ".config/Thunar/uca.xml" << false;
    }
    void installAndRemove()
    {
        QFETCH(FileManager, manager);
        QFETCH(QString, relativePath);
        QFETCH(bool, executable);
        TempTree home;
        const FileManagerIntegration integration(home.path(), "/usr/bin/quorvane");
        QCOMPARE(integration.actionPath(manager), home.path(relativePath));
        QVERIFY(!integration.isInstalled(manager));
        QCOMPARE(integration.remove(manager), std::nullopt); // nothing to remove
        QCOMPARE(integration.install(manager), std::nullopt);
        QVERIFY(integration.isInstalled(manager));
        QCOMPARE(QFileInfo(home.path(relativePath)).isExecutable(), executable);
        QCOMPARE(commandLine(manager, home.path(relativePath)),
                 manager == FileManager::nautilus || manager == FileManager::caja
                     ? QString()
                     : "/usr/bin/quorvane -- %F");
        if (manager == FileManager::dolphin || manager == FileManager::nemo) {
            const QByteArray entry = read(home.path(relativePath));
            QVERIFY(
                entry.startsWith(manager == FileManager::dolphin ? "[Desktop Entry]\n" : "[Nemo Action]\n"));
            QVERIFY(entry.contains("\nName=Ranger avec Quorvane\n"));
        }
        QCOMPARE(integration.install(manager), std::nullopt); // again: still one action
        if (manager == FileManager::thunar)
            QCOMPARE(thunarActions(home.path(relativePath)).size(), 1);
        QCOMPARE(integration.remove(manager), std::nullopt);
        QVERIFY(!integration.isInstalled(manager));
    }

    // The selection reaches quorvane word for word, whatever its names hold, through a program
    // installed in a folder whose name has a space.
    void pathsReachUsIntact_data() { installAndRemove_data(); }
    void pathsReachUsIntact()
    {
        QFETCH(FileManager, manager);
        TempTree home;
        const QString output = home.path("argv");
        const QString stub =
            home.file("Mes programmes/quorvane",
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$ARGV_OUT\"\n");
        QVERIFY(QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const FileManagerIntegration integration(home.path(), stub);
        QCOMPARE(integration.install(manager), std::nullopt);

        const QStringList paths{home.path("l'été \"cité\" $HOME `id`.txt"), home.path("-n"),
                                home.path("deux  espaces\tet tab")};
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ARGV_OUT", output);
        run.setProcessEnvironment(environment);
        if (manager == FileManager::nautilus || manager == FileManager::caja) {
            // The file manager runs the script with the selection as its arguments.
            run.start(integration.actionPath(manager), paths);
        } else {
            // The file manager splits the command line and puts the selection in place of %F.
            QStringList words = QProcess::splitCommand(commandLine(manager, integration.actionPath(manager)));
            const qsizetype field = words.indexOf("%F");
            QVERIFY(field > 0);
            words.removeAt(field);
            for (qsizetype i = 0; i < paths.size(); ++i)
                words.insert(field + i, paths[i]);
            run.start(words.takeFirst(), words);
        }
        QVERIFY(run.waitForFinished(10000));
        QCOMPARE(run.exitCode(), 0);
        QStringList received = QString::fromUtf8(read(output)).split(QChar(0));
        received.removeLast();
        QCOMPARE(received, QStringList{"--"} + paths);
    }

    void thunarKeepsTheUsersActions()
    {
        TempTree home;
        const QString uca = home.file(".config/Thunar/uca.xml", userActions);
        const QMap<QString, QString> before = thunarActions(uca);
        QCOMPARE(before.size(), 2);
        const FileManagerIntegration integration(home.path(), "quorvane");
        QCOMPARE(integration.install(FileManager::thunar), std::nullopt);
        QMap<QString, QString> withOurs = before;
        withOurs.insert(FileManagerIntegration::thunarUniqueId(), "quorvane -- %F");
        QCOMPARE(thunarActions(uca), withOurs);
        QVERIFY(read(uca).contains("<description>Exemple &amp; « guillemets »</description>"));
        QVERIFY(read(uca).contains("<startup-notify/>") ||
                read(uca).contains("<startup-notify></startup-notify>"));
        QCOMPARE(integration.remove(FileManager::thunar), std::nullopt);
        QCOMPARE(thunarActions(uca), before);

        // A file that is no XML we can read is left as it is.
        const QByteArray broken = "<actions><action><name>à moitié";
        home.file(".config/Thunar/uca.xml", broken);
        QCOMPARE(integration.install(FileManager::thunar),
                 std::optional<Failure>(Failure::unreadableConfiguration));
        QCOMPARE(read(uca), broken);
        QVERIFY(!integration.isInstalled(FileManager::thunar));
    }

    void detect_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<std::optional<FileManager>>("expected");
        QTest::newRow("GNOME") << "GNOME"
                               << "" << std::optional(FileManager::nautilus);
        QTest::newRow("Ubuntu") << "ubuntu:GNOME"
                                << "" << std::optional(FileManager::nautilus);
        QTest::newRow("KDE") << "KDE"
                             << "" << std::optional(FileManager::dolphin);
        QTest::newRow("Cinnamon") << "X-Cinnamon"
                                  << "" << std::optional(FileManager::nemo);
        QTest::newRow("MATE") << "MATE"
                              << "" << std::optional(FileManager::caja);
        QTest::newRow("Xfce") << "XFCE"
                              << "" << std::optional(FileManager::thunar);
        QTest::newRow("handler") << "openbox"
                                 << "thunar.desktop" << std::optional(FileManager::thunar);
        QTest::newRow("Nautilus handler")
            << ""
            << "org.gnome.Nautilus.desktop" << std::optional(FileManager::nautilus);
        QTest::newRow("unknown") << "sway"
                                 << "pcmanfm.desktop" << std::optional<FileManager>();
    }
    void detect()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, handler);
        QFETCH(std::optional<FileManager>, expected);
        QCOMPARE(FileManagerIntegration::detect(desktop, handler), expected);
    }
};

QTEST_GUILESS_MAIN(TestFileManagerIntegration)
#include "tst_file_manager_integration.moc"
