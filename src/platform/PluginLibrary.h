#pragma once

#include "platform/PluginError.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane::platform {

// The parts of the program kept out of its start. Each carries the heavy libraries it links
// (FFmpeg, Poppler, Tesseract, the image codecs) in a plug-in of its own, opened on the first call
// that needs it and kept for the rest of the process: the tray icon, the hand-over to a running
// instance and everything that never decodes such a file start without loading them.
//
// A plug-in is a Qt plug-in whose root object implements one interface declared with
// Q_DECLARE_INTERFACE, under an id that names the program's version (PluginId.h). It is looked for
// in the folder "plugins" beside the program, installed as in the build tree, and nowhere else: only
// the tests and benchmarks, which run away from the programs in the build tree, add the build
// tree's folder (addFolder). A plug-in whose id is not the one asked for is refused before it is
// loaded.
class PluginLibrary
{
public:
    // The root object of the plug-in `name` (its file is lib<name>.so) as the interface asked for,
    // loaded once for the process whatever the thread asking; nullptr when it is unavailable, with
    // the reason in `error` if given. A failure is remembered as well: the file is not read again.
    template <class Interface>
    static Interface* load(const QString& name, PluginError* error = nullptr)
    {
        QObject* root = rootObject(name, QLatin1String(qobject_interface_iid<Interface*>()), error);
        if (root == nullptr)
            return nullptr;
        auto* found = qobject_cast<Interface*>(root);
        if (found == nullptr && error != nullptr)
            *error = {PluginError::Reason::wrongInterface, name,
                      QStringLiteral("no %1 in the plug-in")
                          .arg(QLatin1String(qobject_interface_iid<Interface*>()))};
        return found;
    }

    // As above, and the first call that finds the plug-in unavailable says so in `category`: what is
    // lost with it (`lost`, the caller's words) and the loader's reason; later calls say nothing.
    template <class Interface>
    static Interface* load(const QString& name, const QLoggingCategory& (*category)(), const char* lost,
                           PluginError* error = nullptr)
    {
        PluginError reason;
        Interface* found = load<Interface>(name, &reason);
        if (found == nullptr) {
            if (isFirstToSay(name))
                qCWarning(category).noquote() << lost << reason.detail;
            if (error != nullptr)
                *error = reason;
        }
        return found;
    }

    // The folders searched, in order.
    static QStringList folders();
    // Searches `folder` too, after those already searched; for the programs of the build tree that
    // do not sit beside its plug-ins, before they ask for one.
    static void addFolder(const QString& folder);
    // The file that `name` would be loaded from, if one is there.
    static std::optional<QString> fileOf(const QString& name);

private:
    static QObject* rootObject(const QString& name, QLatin1String iid, PluginError* error);
    // True for the first caller only that asks about `name`.
    static bool isFirstToSay(const QString& name);
};

} // namespace quorvane::platform
