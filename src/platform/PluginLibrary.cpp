#include "platform/PluginLibrary.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPluginLoader>
#include <QSet>

namespace quorvane::platform {

namespace {

struct LoadedPlugin
{
    QPluginLoader* loader = nullptr;
    QObject* root = nullptr;
    PluginError error;
};

QString programFolder()
{
    // Read from the kernel rather than from QCoreApplication, which the small programs of the
    // benchmarks and a few tools never create.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

} // namespace

QStringList PluginLibrary::folders()
{
    QStringList result{programFolder() + QStringLiteral("/plugins")};
#ifdef QUORVANE_PLUGIN_BUILD_DIR
    const QString built = QStringLiteral(QUORVANE_PLUGIN_BUILD_DIR);
    if (!result.contains(built))
        result.append(built);
#endif
    return result;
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

QObject* PluginLibrary::rootObject(const QString& name, PluginError* error)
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
            plugin.root = plugin.loader->instance();
            if (plugin.root == nullptr)
                plugin.error = {PluginError::Reason::unloadable, name, plugin.loader->errorString()};
        } else {
            plugin.error = {
                PluginError::Reason::missing, name,
                QStringLiteral("lib%1.so not in %2").arg(name, folders().join(QStringLiteral(", ")))};
        }
        found = loaded->insert(name, plugin);
    }
    if (found->root == nullptr && error != nullptr)
        *error = found->error;
    return found->root;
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
