/*
 * Reads the miner's folder settings through GSettings and compares search scopes with them. read()
 * passes each entry of the two lists through folderFor(), which yields a clean absolute path or
 * nothing, so that foldersWithoutText() can work on plain text. That comparison cleans the scopes
 * in the same way but does not resolve symbolic links.
 */
#include "platform/tracker/TrackerMinerSettings.h"

#include <QDir>
#include <QFile>
#include <array>
#include <utility>
// GLib's headers name a field after Qt's signals keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace quorvane::platform {

namespace {

constexpr char schemaName[] = "org.freedesktop.Tracker3.Miner.Files";

// The array ends with a null pointer. Entries that name no folder are left out, and two that come
// to the same path, such as "~/Music" and "$HOME/Music", are kept once, at the first one's place.
QStringList folderList(GSettings* settings, const char* key)
{
    QStringList folders;
    gchar** values = g_settings_get_strv(settings, key);
    for (gchar** value = values; *value; ++value) {
        const QString folder = TrackerMinerSettings::folderFor(QString::fromUtf8(*value));
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    }
    g_strfreev(values);
    return folders;
}

QString homeFolder()
{
    return QDir::cleanPath(QFile::decodeName(g_get_home_dir()));
}

// "$NAME" or "${NAME}" made the variable's value; other text as it stands.
QString expanded(const QString& component)
{
    // Only a component that begins with the sign is a variable: "a$HOME" stays as it is.
    if (!component.startsWith(QLatin1Char('$')))
        return component;
    QString name = component.mid(1);
    // "${HOME}" is "{HOME}" by now, 6 characters, and the 4 after the brace are the name.
    if (name.startsWith(QLatin1Char('{')) && name.endsWith(QLatin1Char('}')))
        name = name.mid(1, name.size() - 2);
    // HOME takes the same path as "~" does, which GLib finds even when the variable is not set.
    return name == QLatin1String("HOME") ? homeFolder() : qEnvironmentVariable(name.toUtf8().constData());
}

} // namespace

std::optional<TrackerMinerSettings> TrackerMinerSettings::read()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, schemaName, TRUE) : nullptr;
    // g_settings_new() ends the whole program when the schema is not installed, so the lookup must
    // come first.
    if (!schema)
        return std::nullopt;
    g_settings_schema_unref(schema);
    GSettings* settings = g_settings_new(schemaName);
    TrackerMinerSettings read{folderList(settings, "index-recursive-directories"),
                              folderList(settings, "index-single-directories")};
    g_object_unref(settings);
    return read;
}

QString TrackerMinerSettings::folderFor(const QString& setting)
{
    static constexpr std::array<std::pair<const char*, GUserDirectory>, 8> userFolders{{
        {"&DESKTOP", G_USER_DIRECTORY_DESKTOP},
        {"&DOCUMENTS", G_USER_DIRECTORY_DOCUMENTS},
        {"&DOWNLOAD", G_USER_DIRECTORY_DOWNLOAD},
        {"&MUSIC", G_USER_DIRECTORY_MUSIC},
        {"&PICTURES", G_USER_DIRECTORY_PICTURES},
        {"&PUBLIC_SHARE", G_USER_DIRECTORY_PUBLIC_SHARE},
        {"&TEMPLATES", G_USER_DIRECTORY_TEMPLATES},
        {"&VIDEOS", G_USER_DIRECTORY_VIDEOS},
    }};
    QString folder;
    if (setting.startsWith(QLatin1Char('&'))) {
        // The whole setting must equal a name. For an unknown one, or a user folder that is not
        // set, folder stays empty and the check for an absolute path below turns it down.
        for (const auto& [name, directory] : userFolders)
            if (setting == QLatin1String(name))
                if (const char* path = g_get_user_special_dir(directory))
                    folder = QFile::decodeName(path);
        // A user folder left at the home folder is not indexed as such.
        if (QDir::cleanPath(folder) == homeFolder())
            return {};
    } else if (setting.startsWith(QLatin1Char('~'))) {
        folder = homeFolder() + setting.mid(1);
    } else {
        // "$HOME/Docs" splits into "$HOME" and "Docs" and becomes "/home/u/Docs". "/srv/data"
        // begins with an empty component, which gives its leading slash back on joining.
        QStringList components = setting.split(QLatin1Char('/'));
        for (QString& component : components)
            component = expanded(component);
        folder = components.join(QLatin1Char('/'));
    }
    if (!QDir::isAbsolutePath(folder))
        return {};
    return QDir::cleanPath(folder);
}

QStringList TrackerMinerSettings::foldersWithoutText(const QStringList& scopes) const
{
    QStringList without;
    for (const QString& scope : scopes) {
        const QString cleaned = QDir::cleanPath(scope);
        const bool indexed =
            std::any_of(recursiveFolders.cbegin(), recursiveFolders.cend(), [&](const QString& folder) {
                // The added slash keeps "/home/u/Docs2" from counting as inside "/home/u/Docs".
                // The root already ends in one, and "//" would match no cleaned path.
                return cleaned == folder ||
                       cleaned.startsWith(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
            });
        // The scope goes back as the caller wrote it, not cleaned, so it can be found again in the
        // caller's own list.
        if (!indexed)
            without.append(scope);
    }
    return without;
}

} // namespace quorvane::platform
