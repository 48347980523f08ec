#include "TempTree.h"
#include "platform/FileManagerIntegration.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>
#include <vector>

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

// A command line split as GLib's g_shell_parse_argv does; none when it cannot.
QList<QByteArray> splitLine(const QByteArray& line)
{
    gint count = 0;
    gchar** words = nullptr;
    if (!g_shell_parse_argv(line.constData(), &count, &words, nullptr))
        return {};
    QList<QByteArray> split;
    for (gint i = 0; i < count; ++i)
        split.append(QByteArray(words[i]));
    g_strfreev(words);
    return split;
}

// Nemo's expansion of %F for the installed action file: GKeyFile reads Exec and Quote, each path
// is escaped and quoted as Nemo's get_path and insert_quote do, and g_shell_parse_argv splits.
QList<QByteArray> nemoArguments(const QByteArray& actionFile, const QList<QByteArray>& paths)
{
    g_autoptr(GKeyFile) file = g_key_file_new();
    if (!g_key_file_load_from_file(file, actionFile.constData(), G_KEY_FILE_NONE, nullptr))
        return {};
    g_autofree gchar* exec = g_key_file_get_string(file, "Nemo Action", "Exec", nullptr);
    g_autofree gchar* quote = g_key_file_get_string(file, "Nemo Action", "Quote", nullptr);
    const QByteArray mark = !quote                          ? ""
                            : qstrcmp(quote, "double") == 0 ? "\""
                            : qstrcmp(quote, "single") == 0 ? "'"
                                                            : "`";
    QByteArray files;
    for (const QByteArray& path : paths) {
        QByteArray escaped;
        for (const char c : path) {
            if (mark == "\"" && (c == '"' || c == '\\'))
                escaped += '\\';
            if (mark == "'" && c == '\'') {
                escaped += "'\\''";
                continue;
            }
            if (mark.isEmpty()) {
                if (c == '\n') {
                    escaped += "'\n'";
                    continue;
                }
                if (QByteArrayView(" \t'\"\\#").contains(c))
                    escaped += '\\';
            }
            escaped += c;
        }
        files += (files.isEmpty() ? "" : " ") + mark + escaped + mark;
    }
    QByteArray line(exec);
    line.replace("%F", files);
    return splitLine(line);
}

// Runs the arguments as they are (bytes) in the folder, the stub writing into `output`.
bool run(const QList<QByteArray>& arguments, const QByteArray& folder, const QByteArray& output)
{
    std::vector<QByteArray> kept(arguments.begin(), arguments.end());
    std::vector<gchar*> argv;
    for (QByteArray& argument : kept)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    g_auto(GStrv) environment = g_get_environ();
    environment = g_environ_setenv(environment, "ARGV_OUT", output.constData(), TRUE);
    gint status = 0;
    return g_spawn_sync(folder.constData(), argv.data(), environment, G_SPAWN_DEFAULT, nullptr, nullptr,
                        nullptr, nullptr, &status, nullptr) &&
           g_spawn_check_wait_status(status, nullptr);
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

    // Each file manager's own way of turning the installed action and a selection into a program's
    // arguments, applied to hostile names that lie in a folder whose name has a space: every name
    // reaches the program once and unchanged, bytes that are not UTF-8 included. The rules, from
    // each file manager's source:
    // - Nemo (libnemo-private/nemo-action.c: get_path, insert_quote, nemo_action_activate): the
    //   Exec value as GKeyFile reads it; %F becomes each path between the Quote= character, after
    //   eel_str_escape_double_quoted_content for Quote=double (a backslash before `"` and `\`), or
    //   eel_str_escape_shell_characters without Quote= (a backslash before space, tab, quotes, `\`
    //   and `#`; a newline as '\n' between single quotes), separated by a space; the line is split
    //   by g_shell_parse_argv (g_spawn_command_line_async) in Nemo's own folder.
    // - Thunar (plugins/thunar-uca/thunar-uca-model.c: thunar_uca_model_parse_argv): %F becomes each
    //   local path quoted by g_shell_quote, separated by a space, and the line runs as /bin/sh -c;
    //   the first file's folder is the working folder.
    // - Dolphin (KIO::DesktopExecParser, the desktop entry rules): the Exec value unescaped, split
    //   by the desktop entry quoting rules, and %F replaced by the paths, one argument each. KIO
    //   holds paths as QUrl text: a name that is not UTF-8 cannot leave Dolphin unchanged, so that
    //   row is left out for it.
    // - Nautilus (src/nautilus-files-view.c: run_script, get_file_names_as_parameter_array) and
    //   Caja (src/file-manager/fm-directory-view.c: run_script_callback): the script runs without a
    //   shell in the shown folder, each selected name relative to that folder one argument.
    void selectionReachesUsWhole_data()
    {
        QTest::addColumn<FileManager>("manager");
        QTest::addColumn<QList<QByteArray>>("names");
        const QList<QByteArray> hostile{"facture mars.pdf",
                                        "l'été \"cité\" $HOME `id`.txt",
                                        "anti\\slash\\",
                                        "\\\"mélange'\"\\",
                                        "a;b&c|d>e.txt",
                                        "ligne\nnouvelle.txt",
                                        "-n",
                                        "--rosace",
                                        "#dièse",
                                        "deux  espaces\tet tab",
                                        QByteArray(251, 'n') + ".txt",
                                        "facture\xEF\xBF\xBD.pdf"};
        const QList<QByteArray> notUtf8{"facture\xFF.pdf", "\xC3(\x80 \"x\".txt"};
        for (const auto& [name, manager] :
             {std::pair{"nautilus", FileManager::nautilus}, std::pair{"caja", FileManager::caja},
              std::pair{"nemo", FileManager::nemo}, std::pair{"thunar", FileManager::thunar},
              std::pair{"dolphin", FileManager::dolphin}}) {
            QTest::newRow(name) << manager << (manager == FileManager::dolphin ? hostile : hostile + notUtf8);
        }
    }
    void selectionReachesUsWhole()
    {
        QFETCH(FileManager, manager);
        QFETCH(QList<QByteArray>, names);
        TempTree home;
        const QByteArray output = QFile::encodeName(home.path("argv"));
        const QString stub =
            home.file("Mes programmes/quorvane", "#!/bin/sh\n{ pwd; printf '\\0'; for a in \"$@\"; do printf "
                                                 "'%s\\0' \"$a\"; done; } > \"$ARGV_OUT\"\n");
        QVERIFY(QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const FileManagerIntegration integration(home.path(), stub);
        QCOMPARE(integration.install(manager), std::nullopt);

        const QByteArray shown = QFile::encodeName(home.folder("Mes documents"));
        QList<QByteArray> picked;
        for (const QByteArray& name : names) {
            picked.append(shown + '/' + name);
            const int fd = ::open(picked.last().constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            QVERIFY2(fd >= 0, picked.last().constData());
            ::close(fd);
        }

        QList<QByteArray> argv;
        QByteArray folder = QFile::encodeName(QDir::tempPath());
        switch (manager) {
        case FileManager::nautilus:
        case FileManager::caja:
            argv = {QFile::encodeName(integration.actionPath(manager))};
            for (const QByteArray& name : names)
                argv.append(name);
            folder = shown;
            break;
        case FileManager::nemo:
            argv = nemoArguments(QFile::encodeName(integration.actionPath(manager)), picked);
            break;
        case FileManager::thunar: {
            QByteArray line = commandLine(manager, integration.actionPath(manager)).toUtf8();
            QByteArray files;
            for (const QByteArray& path : picked) {
                g_autofree gchar* quoted = g_shell_quote(path.constData());
                files += (files.isEmpty() ? "" : " ") + QByteArray(quoted);
            }
            line.replace("%F", files);
            argv = {"/bin/sh", "-c", line};
            folder = shown;
            break;
        }
        case FileManager::dolphin:
            argv = splitLine(commandLine(manager, integration.actionPath(manager)).toUtf8());
            const qsizetype field = argv.indexOf("%F");
            QVERIFY(field > 0);
            argv.removeAt(field);
            for (qsizetype i = 0; i < picked.size(); ++i)
                argv.insert(field + i, picked[i]);
            break;
        }
        QVERIFY(!argv.isEmpty());
        QVERIFY(run(argv, folder, output));

        QList<QByteArray> received = read(QString::fromUtf8(output)).split('\0');
        QVERIFY(received.size() >= 3);
        received.removeLast();
        const QByteArray workingFolder = received.takeFirst().chopped(1); // pwd's newline
        QCOMPARE(received.takeFirst(), QByteArray("--"));
        for (QByteArray& path : received) {
            if (!path.startsWith('/'))
                path = workingFolder + '/' + path;
        }
        QCOMPARE(received, picked);
    }

    // The Nautilus and Caja script keeps one name in every language: an older script named after
    // the translated action is replaced, not doubled, and counts as installed until then.
    void scriptKeepsOneName_data()
    {
        QTest::addColumn<FileManager>("manager");
        QTest::newRow("nautilus") << FileManager::nautilus;
        QTest::newRow("caja") << FileManager::caja;
    }
    void scriptKeepsOneName()
    {
        QFETCH(FileManager, manager);
        TempTree home;
        const FileManagerIntegration integration(home.path(), "/usr/bin/quorvane");
        const QString folder = QFileInfo(integration.actionPath(manager)).path();
        QVERIFY(QFileInfo(integration.actionPath(manager)).fileName() == "Ranger avec Quorvane");
        // What an English interface installed before.
        const QString older = home.file(QDir(home.path()).relativeFilePath(folder) + "/Tidy with Quorvane",
                                        "#!/bin/sh\n# « Tidy with Quorvane » : confie la sélection à "
                                        "Quorvane.\nexec '/usr/bin/quorvane' -- \"$@\"\n");
        const QString theirs =
            home.file(QDir(home.path()).relativeFilePath(folder) + "/Autre script", "#!/bin/sh\n");
        QVERIFY(integration.isInstalled(manager));

        QCOMPARE(integration.install(manager), std::nullopt);
        QVERIFY(!QFileInfo::exists(older));
        QVERIFY(QFileInfo::exists(theirs));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
        QCOMPARE(integration.install(manager), std::nullopt);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);

        QCOMPARE(integration.remove(manager), std::nullopt);
        QVERIFY(!integration.isInstalled(manager));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"Autre script"});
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
