#include "platform/AutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace quorvane::platform {

namespace {

const QString kEntryName = QStringLiteral("quorvane.desktop");

// The value of `key` in the [Desktop Entry] group of an entry's text; empty when absent.
QString value(const QByteArray& text, const QByteArray& key)
{
    bool inMainGroup = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed() == key)
            return QString::fromUtf8(line.mid(equals + 1).trimmed());
    }
    return {};
}

// A value with the string escapes of every desktop entry value undone.
QString unescapedValue(const QString& text)
{
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            value += c;
            continue;
        }
        const QChar next = text.at(++i);
        value += next == QLatin1Char('n')   ? QLatin1Char('\n')
                 : next == QLatin1Char('t') ? QLatin1Char('\t')
                 : next == QLatin1Char('s') ? QLatin1Char(' ')
                 : next == QLatin1Char('r') ? QLatin1Char('\r')
                                            : next;
    }
    return value;
}

// The program an Exec value starts: its first argument, unquoted, with "%%" read as "%".
QString execProgram(const QString& exec)
{
    const QString command = unescapedValue(exec).trimmed();
    QString program;
    if (command.startsWith(QLatin1Char('"'))) {
        for (qsizetype i = 1; i < command.size() && command.at(i) != QLatin1Char('"'); ++i) {
            if (command.at(i) == QLatin1Char('\\') && i + 1 < command.size())
                ++i;
            program += command.at(i);
        }
    } else {
        program = command.section(QLatin1Char(' '), 0, 0);
    }
    return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// Whether two paths name the same program: the same text, or the same file once links are followed.
bool sameProgram(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

AutostartLoginItem::AutostartLoginItem(QString configFolder, QString program)
    : m_configFolder(std::move(configFolder))
    , m_program(std::move(program))
{
}

QString AutostartLoginItem::userConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString AutostartLoginItem::entryPath() const
{
    return QDir(m_configFolder).filePath(QStringLiteral("autostart/") + kEntryName);
}

LoginItem::Status AutostartLoginItem::status() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    const QByteArray text = file.read(64 * 1024);
    if (value(text, "Hidden").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        value(text, "X-GNOME-Autostart-enabled").compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return Status::notRegistered;
    // An entry an older install left at another path starts another program: ours is not on.
    if (!sameProgram(execProgram(value(text, "Exec")), m_program) &&
        !sameProgram(unescapedValue(value(text, "TryExec")), m_program))
        return Status::notRegistered;
    return Status::enabled;
}

std::optional<LoginItem::Failure> AutostartLoginItem::registerItem()
{
    if (!QDir().mkpath(QFileInfo(entryPath()).path()))
        return Failure::notWritten;
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(entry(m_program)) < 0 || !file.commit())
        return Failure::notWritten;
    return std::nullopt;
}

std::optional<LoginItem::Failure> AutostartLoginItem::unregisterItem()
{
    QFile file(entryPath());
    if (!file.exists() && !QFileInfo(entryPath()).isSymLink())
        return std::nullopt;
    if (!file.remove())
        return Failure::notRemoved;
    return std::nullopt;
}

QByteArray AutostartLoginItem::entry(const QString& program)
{
    QByteArray text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=Quorvane\n";
    text += "Exec=" + execArgument(program).toUtf8() + "\n";
    text += "Terminal=false\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return text;
}

QString AutostartLoginItem::execArgument(const QString& path)
{
    // Reserved by the Exec key: the argument is then double-quoted, with ", `, $ and \ escaped by a
    // backslash inside the quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument = path;
    bool quoted = false;
    for (const QChar c : path)
        if (reserved.contains(c))
            quoted = true;
    if (quoted) {
        QString escaped;
        for (const QChar c : path) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                escaped += QLatin1Char('\\');
            escaped += c;
        }
        argument = QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Then the string escapes of every value: a backslash is written twice, a line break as \n.
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    argument.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return argument;
}

} // namespace quorvane::platform
