// The sentences of the settings, the onboarding and the application about shortcuts, the
// interface language, launching at login, reports, the file-manager permission and downloads.

#include "ui/foundation/Wording.h"

#include <cmath>
#include <limits>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace quorvane {

namespace {

// A fraction of a download: clamped to 0…1, a missing value (NaN) read as nothing done.
double clampedFraction(double fraction)
{
    // NaN has to be tested by name: its comparisons are false, so it would pass both range tests
    // and reach the integer conversions below, where the result is undefined.
    if (std::isnan(fraction) || fraction <= 0)
        return 0;
    return fraction > 1 ? 1 : fraction;
}

QString percentText(double fraction)
{
    // Truncated, not rounded, so 0.996 shows 99 and 100 appears once the fraction gets there.
    // Expects a fraction already clamped, which keeps the conversion in range.
    return QString::number(qint64(std::trunc(fraction * 100)));
}

} // namespace

QString Wording::rosaceShortcutHint()
{
    return tr("Clique sur la touche pour en choisir un autre. Marche depuis n'importe quelle app.");
}

QString Wording::searchShortcutHint()
{
    return tr(
        "Ouvre la fenêtre de recherche, depuis n'importe quelle app. Clique sur la touche pour la changer.");
}

QString Wording::usageStatisticsHint()
{
    return tr("Les actions que tu utilises, jamais tes fichiers.");
}

QString Wording::errorReportsHint()
{
    return tr("Les erreurs de Quorvane, pour les corriger vite.");
}

QString Wording::packDescription()
{
    return tr(
        "Nomme tes photos d'après ce qu'elles montrent, comprend les sons et les vidéos dans plus de 35 "
        "langues, et renomme tes fichiers d'après leur contenu.");
}

QString Wording::verifyingFile()
{
    return tr("Vérification du fichier");
}

// ---- Shortcuts ----------------------------------------------------------------------------------

QString Wording::shortcutTaken(const QString& shortcut)
{
    return tr("%1 est déjà pris par une autre app. Choisis-en un autre.").arg(shortcut);
}

QString Wording::shortcutUsedByOther(const QString& shortcut, bool isSearch)
{
    // isSearch tells which shortcut already holds the combination: the file search, quoted by its
    // name, or the rosace.
    if (isSearch)
        return tr("%1 ouvre déjà « %2 ». Choisis-en un autre.").arg(shortcut, searchShortcutName());
    return tr("%1 ouvre déjà la rosace. Choisis-en un autre.").arg(shortcut);
}

QString Wording::searchShortcutName()
{
    // Also quoted inside shortcutUsedByOther, so a change here changes that message too.
    return tr("Chercher des fichiers");
}

QString Wording::shortcutFallback(const QString& wanted, const QString& used)
{
    // The order matters: first the combination that was asked for, then the one in use instead.
    return tr("%1 est déjà pris par une autre app : Quorvane utilise %2. Tu peux en choisir un autre.")
        .arg(wanted, used);
}

QString Wording::shortcutNeedsControlOrOption()
{
    return tr("Ajoute Ctrl ou Alt : sans eux, la combinaison prendrait celle d'une app.");
}

QString Wording::shortcutReservedBySystem()
{
    return tr("Le système se sert déjà de cette combinaison. Choisis-en une autre.");
}

QString Wording::shortcutReservedKey()
{
    return tr("Cette touche sert déjà partout. Choisis-en une autre.");
}

QString Wording::shortcutRejection(platform::Shortcut::Rejection rejection)
{
    // Each rejection maps to one message. reservedKey leaves the switch to share the final return
    // with values outside the enumeration.
    switch (rejection) {
    case platform::Shortcut::Rejection::needsControlOrOption:
        return shortcutNeedsControlOrOption();
    case platform::Shortcut::Rejection::reservedBySystem:
        return shortcutReservedBySystem();
    case platform::Shortcut::Rejection::reservedKey:
        break;
    }
    return shortcutReservedKey();
}

QString Wording::globalKeysUnavailable(bool isSearch)
{
    // The commands are put in through arg and kept out of tr, so a translation cannot alter text
    // that the user must copy exactly.
    return tr("Ce bureau ne prête pas de raccourci global à Quorvane. Associe « %1 » à une touche dans les "
              "réglages de raccourcis du bureau.")
        .arg(isSearch ? QStringLiteral("quorvane --chercher") : QStringLiteral("quorvane --rosace"));
}

// ---- Language, launch at login, permission -----------------------------------------------------

QString Wording::languageDisplayName(const QString& identifier)
{
    // A tag such as « fr-CA » becomes « fr_CA », the underscore form of ICU locale names.
    const QByteArray name = identifier.toLatin1().replace('-', '_');
    const icu::Locale language(name.constData());
    icu::UnicodeString display;
    // The locale is passed as its own display language, so each language is named in its own
    // words: « de » gives « Deutsch ».
    language.getDisplayName(language, display);
    // ICU and Qt both store UTF-16, so the units are copied as they are. The length is given
    // because the buffer need not end with a null.
    const QString text(reinterpret_cast<const QChar*>(display.getBuffer()), display.length());
    // ICU can answer with the code itself when it knows no name. That case, an empty name, an
    // invalid locale and a missing language all return the identifier unchanged.
    if (text.isEmpty() || language.isBogus() || text.compare(identifier, Qt::CaseInsensitive) == 0 ||
        QString::fromLatin1(language.getLanguage()).isEmpty())
        return identifier;
    // Uppercased in the language's own locale.
    const QLocale locale(identifier);
    // Just the first unit is replaced, as ICU writes some names in lower case: « français »
    // becomes « Français ».
    return locale.toUpper(text.left(1)) + text.mid(1);
}

QString Wording::languageChoice(const std::optional<QString>& chosen)
{
    // An empty optional means that Quorvane follows the computer's language.
    return chosen ? languageDisplayName(*chosen) : tr("Langue de l'ordinateur");
}

QString Wording::macLanguageChoice(const QString& systemLanguage)
{
    return tr("Langue de l'ordinateur (%1)").arg(languageDisplayName(systemLanguage));
}

QString Wording::languageNote(const std::optional<QString>& chosen, const QString& systemLanguage,
                              const QString& running)
{
    // What counts is the language wanted at the next launch: the choice if there is one, otherwise
    // the system's.
    const QString target = chosen.value_or(systemLanguage);
    const QString name = languageDisplayName(target);
    // A plain string comparison, so « fr » and « fr-FR » count as different. The identifiers must
    // arrive in the same form, or the note announces a change at the next launch.
    if (target == running) {
        if (chosen)
            return tr("Quorvane reste en %1, quelle que soit la langue de l'ordinateur.").arg(name);
        return tr("Quorvane suit la langue de ton ordinateur.");
    }
    if (chosen)
        return tr("Quorvane passera en %1 au prochain lancement.").arg(name);
    // Example: no choice, system in « de », running in « fr ». The target « de » differs from « fr
    // », so the note says that Deutsch will come at the next launch.
    return tr("Quorvane suivra la langue de ton ordinateur, %1, au prochain lancement.").arg(name);
}

QString Wording::launchAtLoginNote(LaunchAtLogin state, bool couldNotChange)
{
    // A failed change is reported before the state is looked at, so it hides the approval message.
    if (couldNotChange)
        return tr("Le système n'a pas pu changer ce réglage.");
    if (state == LaunchAtLogin::needsApproval)
        return tr("Le système le bloque : autorise Quorvane dans les Paramètres.");
    // Shared by the remaining states, whether or not launching at login is on.
    return tr("L'app reste dans la zone de notification.");
}

QString Wording::automationHint(AutomationAccess access)
{
    switch (access) {
    // These three states share the general explanation after the switch; the two below replace it
    // with the reason why access does not work.
    case AutomationAccess::notAsked:
    case AutomationAccess::asking:
    case AutomationAccess::granted:
        break;
    case AutomationAccess::denied:
        return tr("Refusé. La rosace ne voit pas ta sélection ; tu peux changer d'avis.");
    case AutomationAccess::finderUnavailable:
        return tr("Aucun gestionnaire de fichiers connu : Nautilus, Dolphin, Nemo, Caja ou Thunar.");
    }
    return tr("Pour savoir où ajouter « Ranger avec Quorvane ».");
}

// ---- Downloads ----------------------------------------------------------------------------------

QString Wording::downloadProgress(qint64 total, double fraction)
{
    // Clamped once for both figures, so the percentage and the amount start from the same value
    // and the amount does not exceed the total.
    const double done = clampedFraction(fraction);
    // With a total of 4,000,000,000 bytes and a fraction of 0.5, the text gets 50 and an amount of
    // 2,000,000,000 bytes.
    return tr("%1 % · %2 sur %3")
        .arg(percentText(done), gigabyteNumber(qint64(std::trunc(done * double(total)))), gigabytes(total));
}

QString Wording::downloadProgressMegabytes(qint64 total, double fraction)
{
    const double done = clampedFraction(fraction);
    // The amount is rounded to the nearest megabyte while the percentage is truncated: 0.999 of
    // 250,000,000 bytes shows 99 % and 250.
    return tr("%1 % · %2 sur %3")
        .arg(percentText(done), number(std::llround(done * double(total) / 1e6)), megabytes(total));
}

QString Wording::missingSpace(qint64 missingBytes)
{
    // Rounded up in integer arithmetic, without the overflow of adding to counts near the limit.
    const auto roundedUp = [missingBytes](qint64 unit) {
        // For 12,300,000 bytes and a unit of 1,000,000 this gives 12 + 1 = 13. An exact multiple
        // has no remainder and gains nothing.
        return missingBytes / unit + (missingBytes % unit > 0 ? 1 : 0);
    };
    // The smallest amount announced is one megabyte, which also covers zero and negative values.
    if (missingBytes <= 1'000'000)
        return megabytes(1'000'000);
    // The limit is 999 and not 1,000 megabytes because of the rounding: 999,000,001 bytes would
    // round up to 1,000 megabytes, so it goes to gigabytes instead.
    if (missingBytes <= 999'000'000)
        return megabytes(roundedUp(1'000'000) * 1'000'000);
    // Counts tenths of a gigabyte: 1,230,000,000 bytes make 12 + 1 = 13 tenths, passed on as 1.3.
    return gigabytesText(double(roundedUp(100'000'000)) / 10);
}

QString Wording::downloadDiskFull(qint64 missingBytes, bool kept)
{
    // kept decides between resuming and trying again. The amount is rounded up by missingSpace, so
    // freeing what is shown covers what is missing.
    if (kept)
        return tr("Il manque %1 sur ton disque. Libère de la place, puis reprends le téléchargement où il "
                  "en était.")
            .arg(missingSpace(missingBytes));
    return tr("Il manque %1 sur ton disque. Libère de la place, puis réessaie.")
        .arg(missingSpace(missingBytes));
}

QString Wording::downloadInterrupted(bool kept)
{
    // The promise must match what is on disk: kept announces a resume, otherwise a restart from
    // zero.
    if (!kept)
        return tr("Le téléchargement s'est arrêté. Il recommencera depuis le début.");
    return tr("Le téléchargement s'est arrêté. Il reprendra où il en était.");
}

QString Wording::downloadCorrupted()
{
    return tr("Le fichier reçu était abîmé : il sera téléchargé de nouveau.");
}

QString Wording::downloadNoConnection(bool kept)
{
    if (!kept)
        return tr("Pas de connexion au serveur. Vérifie ta connexion, puis réessaie.");
    return tr("Pas de connexion au serveur. Le téléchargement reprendra où il en était.");
}

QString Wording::downloadRefused(bool kept)
{
    if (kept)
        return tr("Le serveur a refusé d'envoyer le fichier. Reprends plus tard le téléchargement où il en "
                  "était.");
    return tr("Le serveur a refusé d'envoyer le fichier. Réessaie plus tard.");
}

QString Wording::downloadProblem(const DownloadProblem& problem)
{
    // Fields are read according to the kind: missing for diskFull alone, and kept for all but
    // corrupted, whose message announces a new download in any case.
    switch (problem.kind) {
    case DownloadProblem::Kind::diskFull:
        return downloadDiskFull(problem.missing, problem.kept);
    case DownloadProblem::Kind::interrupted:
        return downloadInterrupted(problem.kept);
    case DownloadProblem::Kind::corrupted:
        return downloadCorrupted();
    case DownloadProblem::Kind::noConnection:
        return downloadNoConnection(problem.kept);
    case DownloadProblem::Kind::refused:
        return downloadRefused(problem.kept);
    }
    // An unknown kind is worded as an interruption, still respecting kept.
    return downloadInterrupted(problem.kept);
}

QString Wording::packMissing(qint64 size)
{
    // The size and the description fill one arg call, as in packInstalled; just the opening word
    // differs between the two states.
    return tr("Non installé · %1. %2").arg(gigabytes(size), packDescription());
}

QString Wording::packInstalled(qint64 size)
{
    return tr("Installé · %1. %2").arg(gigabytes(size), packDescription());
}

QString Wording::unsupportedProcessor(const QStringList& missingInstructions)
{
    // The names are joined with commas, so « AVX2 » and « FMA » read « AVX2, FMA ». The list must
    // hold at least one name for the sentence to make sense.
    return tr("Ton processeur n'a pas %1, dont les modèles de Quorvane AI ont besoin : ils ne peuvent pas "
              "fonctionner sur cet ordinateur.")
        .arg(missingInstructions.join(QStringLiteral(", ")));
}

QString Wording::packStatus(const ModelProgress& progress, qint64 size)
{
    // size serves both as the download's total and as the size displayed. fraction is read just
    // while downloading, and problem just after a failure.
    switch (progress.kind) {
    case ModelProgress::Kind::downloading:
        return downloadProgress(size, progress.fraction);
    case ModelProgress::Kind::failed:
        return downloadProblem(progress.problem);
    case ModelProgress::Kind::missing:
        return packMissing(size);
    case ModelProgress::Kind::verifying:
        return verifyingFile();
    case ModelProgress::Kind::installed:
        return packInstalled(size);
    }
    // A kind outside the enumeration is shown as not installed.
    return packMissing(size);
}

} // namespace quorvane
