#include "platform/PluginLibrary.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QPluginLoader>
#include <QSet>

namespace quorvane::platform {

namespace {

struct LoadedPlugin
{
    QPluginLoader* loader = nullptr;
    QString iid;                      // the interface its metadata names, read without loading it
    QObject* root = nullptr;          // once loaded
    std::optional<PluginError> error; // why it serves no interface at all
};

// The folders searched after the program's own.
QStringList& addedFolders()
{
    static QStringList folders;
    return folders;
}

QMutex& foldersMutex()
{
    static QMutex mutex;
    return mutex;
}

// The folder of this process's program; none when the kernel does not say (no /proc), rather than a
// folder guessed from the current one.
std::optional<QString> programFolder()
{
    // Read from the kernel rather than from QCoreApplication, which the small programs of the
    // benchmarks and a few tools never create.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        return std::nullopt;
    return QFileInfo(program).absolutePath();
}

// "org.quorvane.PDFEngine" of "org.quorvane.PDFEngine/0.1.0".
QStringView interfaceName(QStringView iid)
{
    return iid.left(iid.lastIndexOf(u'/'));
}

} // namespace

QStringList PluginLibrary::folders()
{
    QStringList result;
    if (const std::optional<QString> own = programFolder())
        result.append(*own + QStringLiteral("/plugins"));
    const QMutexLocker lock(&foldersMutex());
    for (const QString& folder : std::as_const(addedFolders())) {
        if (!result.contains(folder))
            result.append(folder);
    }
    return result;
}

void PluginLibrary::addFolder(const QString& folder)
{
    const QMutexLocker lock(&foldersMutex());
    addedFolders().append(QFileInfo(folder).absoluteFilePath());
}

std::optional<QString> PluginLibrary::fileOf(const QString& name)
{
    const QString file = QStringLiteral("lib%1.so").arg(name);
    for (const QString& folder : folders()) {
        const QFileInfo candidate(folder + u'/' + file);
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return std::nullopt;
}

QObject* PluginLibrary::rootObject(const QString& name, QLatin1String iid, PluginError* error)
{
    static QMutex mutex;
    // Kept to the very end of the process, past the static destructors: a plug-in's objects may be
    // used by others until then.
    static auto* loaded = new QHash<QString, LoadedPlugin>;
    const QMutexLocker lock(&mutex);
    auto found = loaded->find(name);
    if (found == loaded->end()) {
        LoadedPlugin plugin;
        if (const std::optional<QString> file = fileOf(name)) {
            // Never unloaded: objects and code of the plug-in may outlive any one caller.
            plugin.loader = new QPluginLoader(*file);
            plugin.loader->setLoadHints(QLibrary::PreventUnloadHint);
            // Read from the file's metadata: nothing of the plug-in runs before its id is known.
            plugin.iid = plugin.loader->metaData().value(QStringLiteral("IID")).toString();
            if (plugin.iid.isEmpty())
                plugin.error =
                    PluginError{PluginError::Reason::unloadable, name, plugin.loader->errorString()};
        } else {
            plugin.error = PluginError{
                PluginError::Reason::missing, name,
                QStringLiteral("lib%1.so not in %2").arg(name, folders().join(QStringLiteral(", ")))};
        }
        found = loaded->insert(name, plugin);
    }
    LoadedPlugin& plugin = *found;
    std::optional<PluginError> failure = plugin.error;
    const QString asked = iid;
    if (!failure && plugin.iid != asked) {
        const auto reason = interfaceName(plugin.iid) == interfaceName(asked)
                                ? PluginError::Reason::otherVersion
                                : PluginError::Reason::wrongInterface;
        failure = PluginError{
            reason, name,
            QStringLiteral("%1 offers %2, not %3").arg(plugin.loader->fileName(), plugin.iid, asked)};
    } else if (!failure && plugin.root == nullptr) {
        plugin.root = plugin.loader->instance();
        if (plugin.root == nullptr)
            failure = plugin.error =
                PluginError{PluginError::Reason::unloadable, name, plugin.loader->errorString()};
    }
    if (failure && error != nullptr)
        *error = *failure;
    return failure ? nullptr : plugin.root;
}

bool PluginLibrary::isFirstToSay(const QString& name)
{
    static QMutex mutex;
    static auto* said = new QSet<QString>;
    const QMutexLocker lock(&mutex);
    if (said->contains(name))
        return false;
    said->insert(name);
    return true;
}

} // namespace quorvane::platform
