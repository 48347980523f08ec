#include "ui/foundation/Translations.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    // The interface language is chosen once, before anything is shown.
    quorvane::Translations::installPreferred();
    QTextStream(stdout) << QStringLiteral("Quorvane %1 — assistant de rangement de dossiers. "
                                          "L'interface arrive bientôt : pour l'instant, le moteur "
                                          "de plans est prêt.\n")
                               .arg(QCoreApplication::applicationVersion());
    return 0;
}
