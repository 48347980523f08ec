#include "app/CommandLine.h"

#include <QDir>
#include <QStringDecoder>

namespace quorvane {

using platform::InstanceRequest;

namespace {

// The text of a name the system holds as bytes; none when the bytes are not UTF-8, which no
// QString could carry back to the same file. A byte-order mark that begins the name is part of it.
std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

CommandLine::Parsed refused(InstanceRequest::Refusal refusal)
{
    InstanceRequest request;
    request.command = InstanceRequest::Command::refusePaths;
    request.refusal = refusal;
    return request;
}

// The absolute path of `name` from `folder`, cleaned. Joined by hand: QDir would take a name that
// begins with ':' for one of Qt's resources and leave it as it is.
QString absolutePath(const QString& folder, const QString& name)
{
    return QDir::cleanPath(name.startsWith(u'/') ? name : folder + u'/' + name);
}

// The same for the system's bytes of a name that is not UTF-8. Cleaning only looks at "/" and ".",
// and Latin-1 gives every byte a character of its own: the other bytes come back as they were.
QByteArray absolutePath(const QByteArray& folder, const QByteArray& name)
{
    const QByteArray path = name.startsWith('/') ? name : folder + '/' + name;
    return QDir::cleanPath(QString::fromLatin1(path)).toLatin1();
}

} // namespace

CommandLine::Parsed CommandLine::parse(const QList<QByteArray>& arguments, const QByteArray& currentFolder)
{
    InstanceRequest request;
    QStringList paths;
    QList<QByteArray> unreadable;
    bool onlyPaths = false;
    bool folderUnknown = false;
    int commands = 0;
    // An empty folder is one the system could not tell (it was removed, or its path is too long).
    const bool folderKnown = currentFolder.startsWith('/');
    const std::optional<QString> folder = strictUtf8(currentFolder);
    for (const QByteArray& argument : arguments) {
        if (!onlyPaths && argument == "--") {
            onlyPaths = true;
        } else if (!onlyPaths && (argument == "--help" || argument == "-h")) {
            return Help{};
        } else if (!onlyPaths && argument == "--rosace") {
            request.command = InstanceRequest::Command::toggleRosette;
            ++commands;
        } else if (!onlyPaths && argument == "--chercher") {
            request.command = InstanceRequest::Command::toggleSearch;
            ++commands;
        } else if (!onlyPaths && argument.startsWith('-') && argument.size() > 1) {
            return Invalid{tr("Option inconnue : %1").arg(QString::fromUtf8(argument))};
        } else if (argument.isEmpty()) {
            return Invalid{tr("Un chemin vide n'est pas un fichier.")};
        } else {
            // A relative name needs the current folder; a path that is not UTF-8, the name's or its
            // folder's, travels as the system's bytes.
            const std::optional<QString> path = strictUtf8(argument);
            const bool relative = !argument.startsWith('/');
            if (relative && !folderKnown)
                folderUnknown = true;
            else if (!path || (relative && !folder))
                unreadable.append(absolutePath(currentFolder, argument));
            else
                paths.append(absolutePath(folder.value_or(QString()), *path));
        }
    }
    if (commands > 1 || (commands == 1 && (!paths.isEmpty() || !unreadable.isEmpty() || folderUnknown)))
        return Invalid{tr("Une seule demande à la fois : --rosace, --chercher ou des fichiers.")};
    // The person picked these files in a file manager: the refusal goes to the running instance,
    // which says why on screen.
    if (folderUnknown)
        return refused(InstanceRequest::Refusal::unknownFolder);
    if (paths.size() + unreadable.size() > InstanceRequest::maxPaths)
        return refused(InstanceRequest::Refusal::tooManyPaths);
    for (const QString& path : paths) {
        if (path.toUtf8().size() > InstanceRequest::maxPathBytes)
            return refused(InstanceRequest::Refusal::pathTooLong);
    }
    for (const QByteArray& path : unreadable) {
        if (path.size() > InstanceRequest::maxPathBytes)
            return refused(InstanceRequest::Refusal::pathTooLong);
    }
    // Paths that are all unreadable go too: the running instance looks at them to say whose name
    // is not UTF-8, the file's own, the folder's or a folder's on their path.
    if (!paths.isEmpty() || !unreadable.isEmpty()) {
        request.command = InstanceRequest::Command::openPaths;
        request.paths = paths;
        request.unreadablePaths = unreadable;
    }
    return request;
}

QString CommandLine::usage()
{
    return tr(
        "Utilisation : quorvane [--rosace | --chercher | FICHIER…]\n"
        "\n"
        "Sans argument, Quorvane se lance dans la zone de notification ; déjà lancée, elle ouvre sa fenêtre "
        "principale.\n"
        "  --rosace     ouvre ou ferme la rosace sous le pointeur\n"
        "  --chercher   ouvre ou ferme la recherche de fichiers\n"
        "  FICHIER…     range ces fichiers (l'action « Ranger avec Quorvane » du gestionnaire de fichiers)\n"
        "  --help       affiche cette aide\n"
        "\n"
        "Associe « quorvane --rosace » à un raccourci de ton bureau si les raccourcis globaux n'y sont pas "
        "disponibles.\n");
}

} // namespace quorvane
