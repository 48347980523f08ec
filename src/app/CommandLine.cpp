#include "app/CommandLine.h"

#include <QDir>

namespace quorvane {

using platform::InstanceRequest;

CommandLine::Parsed CommandLine::parse(const QStringList& arguments, const QString& currentFolder)
{
    InstanceRequest request;
    QStringList paths;
    bool onlyPaths = false;
    int commands = 0;
    for (const QString& argument : arguments) {
        if (!onlyPaths && argument == QLatin1String("--")) {
            onlyPaths = true;
        } else if (!onlyPaths && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            return Help{};
        } else if (!onlyPaths && argument == QLatin1String("--rosace")) {
            request.command = InstanceRequest::Command::toggleRosette;
            ++commands;
        } else if (!onlyPaths && argument == QLatin1String("--chercher")) {
            request.command = InstanceRequest::Command::toggleSearch;
            ++commands;
        } else if (!onlyPaths && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            return Invalid{tr("Option inconnue : %1").arg(argument)};
        } else if (argument.isEmpty()) {
            return Invalid{tr("Un chemin vide n'est pas un fichier.")};
        } else {
            paths.append(QDir::cleanPath(QDir(currentFolder).absoluteFilePath(argument)));
        }
    }
    if (commands > 1 || (commands == 1 && !paths.isEmpty()))
        return Invalid{tr("Une seule demande à la fois : --rosace, --chercher ou des fichiers.")};
    if (paths.size() > InstanceRequest::maxPaths)
        return Invalid{tr("Trop de fichiers : %1 au plus.").arg(InstanceRequest::maxPaths)};
    if (!paths.isEmpty()) {
        request.command = InstanceRequest::Command::openPaths;
        request.paths = paths;
    }
    return request;
}

QString CommandLine::usage()
{
    return tr(
        "Utilisation : quorvane [--rosace | --chercher | FICHIER…]\n"
        "\n"
        "Sans argument, Quorvane se lance dans la zone de notification ; déjà lancée, elle le reste.\n"
        "  --rosace     ouvre ou ferme la rosace sous le pointeur\n"
        "  --chercher   ouvre ou ferme la recherche de fichiers\n"
        "  FICHIER…     range ces fichiers (l'action « Ranger avec Quorvane » du gestionnaire de fichiers)\n"
        "  --help       affiche cette aide\n"
        "\n"
        "Associe « quorvane --rosace » à un raccourci de ton bureau si les raccourcis globaux n'y sont pas "
        "disponibles.\n");
}

} // namespace quorvane
