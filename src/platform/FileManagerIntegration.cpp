#include "platform/FileManagerIntegration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace quorvane::platform {

namespace {

using FileManager = FileManagerIntegration::FileManager;
using Failure = FileManagerIntegration::Failure;

const char* menuName = "Ranger avec Quorvane";
// What our Nautilus and Caja scripts say of themselves, whatever their file's name.
const QByteArray scriptMark = "confie la sélection à Quorvane.";

// The scripts folder's files that are ours under another name than `kept` (an older version named
// its script after the translated action).
QStringList ourOtherScripts(const QString& folder, const QString& kept)
{
    QStringList found;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (entry.absoluteFilePath() == kept || entry.size() > 4096)
            continue;
        QFile file(entry.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly) && file.read(4096).contains(scriptMark))
            found.append(entry.absoluteFilePath());
    }
    return found;
}

// One word of a POSIX shell command: single quotes, each inner quote closed, escaped and reopened.
QString shellQuoted(const QString& word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The program as the first word of a desktop entry's Exec line (and of Thunar's command): quoted
// with double quotes, `"`, `` ` ``, `$` and `\` escaped, when it holds anything but plain characters.
QString execQuoted(const QString& program)
{
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+");
    bool needsQuotes = program.isEmpty();
    for (const QChar c : program)
        needsQuotes = needsQuotes || !plain.contains(c);
    if (!needsQuotes)
        return program;
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A desktop entry value: backslashes doubled (the string escape comes on top of Exec's quoting).
QString entryValue(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return escaped;
}

std::optional<Failure> writeFile(const QString& path, const QByteArray& content, bool executable)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return Failure::cannotWrite;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return Failure::cannotWrite;
    if (executable && !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                       QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                       QFileDevice::ExeOther))
        return Failure::cannotWrite;
    return std::nullopt;
}

std::optional<Failure> removeFile(const QString& path)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return std::nullopt;
    return QFile::remove(path) ? std::nullopt : std::optional<Failure>(Failure::cannotWrite);
}

// Thunar's actions without ours, each copied as it was, and whether ours was there; none when the
// file is no XML we can read.
struct ThunarActions
{
    QByteArray others; // the XML of the other actions, one after the other
    bool hasOurs = false;
};

std::optional<ThunarActions> readThunarActions(const QString& path)
{
    ThunarActions actions;
    QFile file(path);
    if (!file.exists())
        return actions;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader reader(&file);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("actions"))
        return std::nullopt;
    while (reader.readNextStartElement()) {
        // Each action is copied token by token into its own buffer, kept unless it is ours.
        QByteArray copy;
        QXmlStreamWriter writer(&copy);
        writer.writeCurrentToken(reader);
        bool isOurs = false;
        int depth = 1;
        QString element;
        while (depth > 0 && !reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement()) {
                ++depth;
                element = reader.name().toString();
            } else if (reader.isEndElement()) {
                --depth;
                element.clear();
            } else if (reader.isCharacters() && element == QLatin1String("unique-id") &&
                       reader.text().trimmed() == FileManagerIntegration::thunarUniqueId()) {
                isOurs = true;
            }
            writer.writeCurrentToken(reader);
        }
        if (isOurs)
            actions.hasOurs = true;
        else
            actions.others += copy + '\n';
    }
    if (reader.hasError())
        return std::nullopt;
    return actions;
}

std::optional<Failure> writeThunarActions(const QString& path, const ThunarActions& actions,
                                          const std::optional<QString>& ourCommand)
{
    QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" + actions.others;
    if (ourCommand) {
        QByteArray ours;
        QXmlStreamWriter writer(&ours);
        writer.setAutoFormatting(true);
        writer.writeStartElement(QStringLiteral("action"));
        writer.writeTextElement(QStringLiteral("icon"), QStringLiteral("folder"));
        writer.writeTextElement(QStringLiteral("name"), FileManagerIntegration::actionName());
        writer.writeTextElement(QStringLiteral("submenu"), QString());
        writer.writeTextElement(QStringLiteral("unique-id"), FileManagerIntegration::thunarUniqueId());
        writer.writeTextElement(QStringLiteral("command"), *ourCommand);
        writer.writeTextElement(QStringLiteral("description"), FileManagerIntegration::actionName());
        writer.writeTextElement(QStringLiteral("range"), QString());
        writer.writeTextElement(QStringLiteral("patterns"), QStringLiteral("*"));
        for (const char* kind :
             {"directories", "audio-files", "image-files", "other-files", "text-files", "video-files"})
            writer.writeEmptyElement(QString::fromLatin1(kind));
        writer.writeEndElement();
        content += ours + '\n';
    }
    content += "</actions>\n";
    return writeFile(path, content, false);
}

} // namespace

FileManagerIntegration::FileManagerIntegration(QString home, QString program)
    : m_home(std::move(home))
    , m_program(std::move(program))
{
}

QString FileManagerIntegration::actionName()
{
    return QString::fromUtf8(menuName);
}

std::optional<QString> FileManagerIntegration::quitToShowAction(FileManager manager)
{
    if (manager == FileManager::thunar)
        return QStringLiteral("thunar -q");
    return std::nullopt;
}

bool FileManagerIntegration::publishesWindowFolder(FileManager manager)
{
    return manager == FileManager::nautilus;
}

QString FileManagerIntegration::actionPath(FileManager manager) const
{
    switch (manager) {
    // The script's name is the menu entry; it stays the same in every interface language, so that
    // a change of language neither loses nor doubles it.
    case FileManager::nautilus:
        return m_home + QStringLiteral("/.local/share/nautilus/scripts/") + actionName();
    case FileManager::caja:
        return m_home + QStringLiteral("/.config/caja/scripts/") + actionName();
    case FileManager::dolphin:
        return m_home + QStringLiteral("/.local/share/kio/servicemenus/quorvane-ranger.desktop");
    case FileManager::nemo:
        return m_home + QStringLiteral("/.local/share/nemo/actions/quorvane-ranger.nemo_action");
    case FileManager::thunar:
        break;
    }
    return m_home + QStringLiteral("/.config/Thunar/uca.xml");
}

bool FileManagerIntegration::isInstalled(FileManager manager) const
{
    if (manager == FileManager::thunar) {
        const std::optional<ThunarActions> actions = readThunarActions(actionPath(manager));
        return actions && actions->hasOurs;
    }
    const QString path = actionPath(manager);
    if (QFileInfo(path).isFile())
        return true;
    return (manager == FileManager::nautilus || manager == FileManager::caja) &&
           !ourOtherScripts(QFileInfo(path).path(), path).isEmpty();
}

std::optional<Failure> FileManagerIntegration::install(FileManager manager) const
{
    const QString path = actionPath(manager);
    const QString command = execQuoted(m_program) + QStringLiteral(" -- %F");
    switch (manager) {
    case FileManager::nautilus:
    case FileManager::caja: {
        // The file manager runs the script in the shown folder with each selected name as one
        // argument: "$@" hands them on unchanged.
        if (const auto failure =
                writeFile(path,
                          QStringLiteral("#!/bin/sh\n# « %1 » : %2\nexec %3 -- \"$@\"\n")
                              .arg(actionName(), QString::fromUtf8(scriptMark), shellQuoted(m_program))
                              .toUtf8(),
                          true))
            return failure;
        for (const QString& older : ourOtherScripts(QFileInfo(path).path(), path)) {
            if (const auto failure = removeFile(older))
                return failure;
        }
        return std::nullopt;
    }
    case FileManager::dolphin:
        return writeFile(path,
                         QStringLiteral("[Desktop Entry]\nType=Service\nMimeType=all/all;\n"
                                        "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\nActions=ranger\n\n"
                                        "[Desktop Action ranger]\nName=%1\nIcon=folder\nExec=%2\n")
                             .arg(actionName(), entryValue(command))
                             .toUtf8(),
                         true);
    case FileManager::nemo:
        // Without Quote= Nemo pastes each path into the line and splits it with the shell's rules;
        // with Quote=double it puts each one between double quotes, its `"` and `\` escaped, which
        // its split (g_shell_parse_argv) reads back as one word, unchanged.
        return writeFile(path,
                         QStringLiteral("[Nemo Action]\nName=%1\nComment=%1\nIcon-Name=folder\nExec=%2\n"
                                        "Quote=double\nSelection=any\nExtensions=any;\n")
                             .arg(actionName(), entryValue(command))
                             .toUtf8(),
                         false);
    case FileManager::thunar:
        break;
    }
    const std::optional<ThunarActions> actions = readThunarActions(path);
    if (!actions)
        return Failure::unreadableConfiguration;
    return writeThunarActions(path, *actions, command);
}

std::optional<Failure> FileManagerIntegration::remove(FileManager manager) const
{
    if (manager == FileManager::nautilus || manager == FileManager::caja) {
        const QString path = actionPath(manager);
        for (const QString& older : ourOtherScripts(QFileInfo(path).path(), path)) {
            if (const auto failure = removeFile(older))
                return failure;
        }
    }
    if (manager != FileManager::thunar)
        return removeFile(actionPath(manager));
    const QString path = actionPath(manager);
    const std::optional<ThunarActions> actions = readThunarActions(path);
    if (!actions)
        return Failure::unreadableConfiguration;
    if (!actions->hasOurs)
        return std::nullopt;
    return writeThunarActions(path, *actions, std::nullopt);
}

std::optional<FileManager> FileManagerIntegration::detect(const QString& currentDesktop,
                                                          const QString& folderHandler)
{
    const QString desktop = currentDesktop.toLower();
    if (desktop.contains(QLatin1String("cinnamon")))
        return FileManager::nemo;
    if (desktop.contains(QLatin1String("mate")))
        return FileManager::caja;
    if (desktop.contains(QLatin1String("xfce")))
        return FileManager::thunar;
    if (desktop.contains(QLatin1String("kde")))
        return FileManager::dolphin;
    if (desktop.contains(QLatin1String("gnome")) || desktop.contains(QLatin1String("unity")) ||
        desktop.contains(QLatin1String("ubuntu")))
        return FileManager::nautilus;
    const QString handler = folderHandler.toLower();
    for (const auto& [name, manager] :
         {std::pair{"nautilus", FileManager::nautilus}, std::pair{"dolphin", FileManager::dolphin},
          std::pair{"nemo", FileManager::nemo}, std::pair{"caja", FileManager::caja},
          std::pair{"thunar", FileManager::thunar}}) {
        if (handler.contains(QLatin1String(name)))
            return manager;
    }
    return std::nullopt;
}

QString FileManagerIntegration::folderHandler()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

} // namespace quorvane::platform
