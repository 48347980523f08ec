#pragma once

#include "core/CustomAction.h"
#include "core/FileCategory.h"
#include "core/FileFilter.h"
#include "core/SkippedFile.h"
#include "core/ToSort.h"
#include "platform/Shortcut.h"
#include "ui/foundation/ActGroup.h"
#include "ui/foundation/AutomationAccess.h"
#include "ui/foundation/Confidence.h"
#include "ui/foundation/DownloadProblem.h"
#include "ui/foundation/EmptyMessage.h"
#include "ui/foundation/LaunchAtLogin.h"
#include "ui/foundation/ModelProgress.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace quorvane {

class RuleAction;

// The catalogue of user-facing sentences built from counts, sizes, dates and states. Sentences are
// written in French in the code and go through Qt's translation (context "Wording"); counts,
// sizes and dates are formatted to text under `locale()` before they enter a sentence. A count
// sentence takes its singular text ("1 élément") for exactly 1 and the formatted number with the
// plural words for every other count, 0 included. Typography: plain spaces everywhere (also
// before "?", ":", ";", "%" and inside « »), except the no-break space between a gigabyte number
// and "Go"; parts of a line are joined with " · ", path components with " › ".
//
// Every function is pure apart from the first use of `locale()` and the file dates that
// `fileDetail` and `modificationDate` read; all may be called from any thread.
class Wording
{
    Q_DECLARE_TR_FUNCTIONS(Wording)
public:
    Wording() = delete;

    // ---- Formatting ---------------------------------------------------------------------------

    // The locale of numbers, sizes and dates: the user's regional settings in the language the
    // interface is shown in. Built once, on first use (or when the application installs its
    // language at start).
    static QLocale locale();
    // The rule behind `locale()`: with two localizations or more and a preferred one, the current
    // locale with its language replaced by the first preferred localization's; otherwise the
    // current locale unchanged.
    static QLocale localeFor(const QStringList& localizations, const QStringList& preferredLocalizations,
                             const QLocale& current);
    // Called by `Translations::install`: the language the interface is now shown in.
    static void useLanguage(const QString& language);

    // The count with the locale's grouping separators.
    static QString number(qint64 count);
    // `one` for exactly 1; otherwise `other` with its "%1" replaced by the formatted count.
    static QString countPhrase(qint64 count, const QString& one, const QString& other);
    // A file size with its unit, in decimal multiples ("12,3 Mo", "999 octets", "Zéro Ko"):
    // kilobytes without decimals, megabytes with one, larger units with two, trailing zeros
    // dropped; a value that rounds to 1000 of a unit is written in the next unit.
    static QString byteSize(qint64 bytes);
    // Whole megabytes, rounded half away from zero: "<n> Mo".
    static QString megabytes(qint64 bytes);
    // Decimal gigabytes with exactly one fraction digit, without unit ("1,2").
    static QString gigabyteNumber(qint64 bytes);
    // The gigabyte number, a no-break space and "Go".
    static QString gigabytes(qint64 bytes);
    // The first character uppercased, the rest unchanged.
    static QString capitalizedFirst(const QString& text);

    // ---- Counts shared by several views -------------------------------------------------------

    static QString items(qint64 count);
    static QString tidyRuns(qint64 count);
    static QString renames(qint64 count);

    // ---- Scope of the rosette -----------------------------------------------------------------

    // Items of the file manager's selection: "1 élément sélectionné", "3 éléments sélectionnés".
    static QString selectedItems(qint64 count);
    // "Lecture du contenu, <done> sur <total>" while the selection's content is read.
    static QString readingContent(qint64 done, qint64 total);

    // ---- Footer, rows and banners of the plan preview -----------------------------------------

    static QString moves(qint64 count);
    static QString copies(qint64 count);
    // "<n> à la corbeille", 1 included.
    static QString binned(qint64 count);
    // "<n> à télécharger, <size>".
    static QString toDownload(qint64 count, qint64 bytes);
    static QString ignored(qint64 count);
    // "<n> à vérifier", 1 included.
    static QString toCheck(qint64 count);
    // "Sera téléchargé · <size>".
    static QString willDownload(qint64 bytes);
    // "Sera téléchargé (<size>) et ne sera plus dans le cloud." or "… dans <service>.".
    static QString willDownloadFromCloud(qint64 bytes, const std::optional<QString>& service);
    // "Un plan range <cap> fichiers au plus." and, one space after, "Le suivant reste en place."
    // or "Les <remaining> suivants restent en place.".
    static QString planCap(qint64 cap, qint64 remaining);
    // "Sûr", "Probable", "À vérifier".
    static QString confidence(Confidence confidence);
    // The offer of the photos-and-sounds option for the photos and sounds of a plan it could name.
    static QString packOffer(qint64 photos, qint64 sounds);

    // ---- Toasts during and after a run --------------------------------------------------------

    // "Rangement en cours, <done> sur <total>".
    static QString tidying(qint64 done, qint64 total);
    static QString tidied(qint64 count);
    static QString trashed(qint64 count);
    static QString putBack(qint64 count);
    static QString copiesCreated(qint64 count);
    static QString alreadyLightKept(qint64 count);
    static QString renamedFiles(qint64 count);
    static QString notMovedShort(qint64 count);
    static QString couldNotReturn(qint64 count);
    // "Rangement arrêté, 1 élément rangé sur <total>", "… <done> éléments rangés sur <total>".
    static QString stopped(qint64 done, qint64 total);
    // How many items could not be moved, then how many others were tidied, one space between.
    static QString notMoved(qint64 failed, qint64 tidied);

    // ---- History ------------------------------------------------------------------------------

    // "1 fichier a bougé depuis", "<n> fichiers ont bougé depuis".
    static QString filesMoved(qint64 count);
    // One name: "« <name> » a été modifié depuis le rangement."; any other number of names: "<n>
    // fichiers ont été modifiés depuis le rangement.".
    static QString filesModified(const QStringList& names);
    // The moved items and the trashed ones of a run, those above 0, joined with " · "; empty when
    // neither is.
    static QString runSummary(qint64 moved, qint64 trashed);

    // ---- Skipped files and empty results ------------------------------------------------------

    // The short reason shown beside a file a plan leaves out.
    static QString skipReason(const SkippedFile::Reason& reason);
    // Why an action planned nothing: one sentence per action (a custom action's name as stored, the
    // reduction's pixel threshold, a document format's name in capitals).
    static QString emptyDetail(const RuleAction& action);
    // What the plan preview shows for an action that planned nothing: a title, `emptyDetail` and the
    // caller's symbol, except for the sorting, duplicate and clean-up actions, which show no picture.
    static EmptyMessage emptyMessage(const RuleAction& action, const QString& symbol);

    // ---- Search and command bar ---------------------------------------------------------------

    // "Cherche des fichiers, puis choisis quoi en faire".
    static QString searchPrompt();
    // The title of a search from its filter (the searched words never appear in it): "Fichiers
    // trouvés · <count>" without conditions, otherwise the single category, the age, the size, the
    // origin and the count, joined with " · ", the first letter uppercased. Participles agree with
    // a single feminine category.
    static QString searchTitle(const FileFilter& filter, qint64 count);
    static QString foundFiles(qint64 count);
    // With the number of folders holding them, named from 2 folders on.
    static QString foundFiles(qint64 count, qint64 folders);
    // "Voir les <n> résultats"; "Voir le résultat" for one.
    static QString showAllResults(qint64 count);
    // "Agir sur le fichier", "Agir sur les <n> fichiers".
    static QString actOnFiles(qint64 count);
    // The title of an act row: all found files, those whose name holds the words, or those whose
    // text does (the words joined with spaces).
    static QString actOnFiles(ActGroup group, qint64 count, const QStringList& words);
    // "dans le texte" or "dans le nom".
    static QString matchPlace(bool inText);
    // The action bar's header for the checked files: 1, none, or several.
    static QString whatToDo(qint64 checked);
    // "sur 1 trouvé", "sur <n> trouvés".
    static QString outOfFound(qint64 count);
    // "Aucun dossier", "1 dossier", "<n> dossiers".
    static QString folders(qint64 count);

    // ---- Custom actions -----------------------------------------------------------------------

    // The subject of a sentence about a category: "Les documents", "Les captures", …
    static QString categorySubject(FileCategory category);
    // Where the action sends files: "→ <path>" for an existing folder, "→ <path> · créé au premier
    // rangement" for one the first run creates, "Dossier introuvable : <path>" otherwise, <path>
    // being the destination's last two components.
    static QString destinationLabel(const CustomAction& action);
    // A name for a new action: its name words, else its single category's name, else its
    // destination folder's name, else nothing.
    static QString suggestedActionName(const FileFilter& filter, const std::optional<QString>& destination);
    // The action read back to the user: "Les images dont le nom contient « facture » et arrivées il
    // y a plus de 30 jours iront dans Documents › Factures.", or the description followed by "…"
    // while no destination is chosen.
    static QString actionSentence(const FileFilter& filter, const std::optional<QString>& destination);

    // ---- Settings, permission and downloads ---------------------------------------------------

    static QString rosaceShortcutHint();
    static QString searchShortcutHint();
    static QString usageStatisticsHint();
    static QString errorReportsHint();
    // What the photos-and-sounds option does; completes the option's status line.
    static QString packDescription();
    static QString verifyingFile();

    // The shortcut sentences take the shortcut as it is shown ("Ctrl+Alt+Espace").
    // A shortcut another application holds.
    static QString shortcutTaken(const QString& shortcut);
    // A shortcut the other role already opens: the search (`isSearch`), named as its row of the
    // General tab is (searchShortcutName), or the rosette.
    static QString shortcutUsedByOther(const QString& shortcut, bool isSearch);
    // The name of the search window's shortcut: the title of its row in the General tab.
    static QString searchShortcutName();
    // The wanted shortcut was taken and `used` serves instead.
    static QString shortcutFallback(const QString& wanted, const QString& used);
    // Why a recorded combination is refused: it lacks Ctrl or Alt, the desktop uses it, or the key
    // is used everywhere.
    static QString shortcutNeedsControlOrOption();
    static QString shortcutReservedBySystem();
    static QString shortcutReservedKey();
    // The sentence of a refusal, by its reason.
    static QString shortcutRejection(platform::Shortcut::Rejection rejection);
    // No global key on this desktop: what to bind in the desktop's own shortcut settings instead,
    // for the search (`isSearch`) or the rosette.
    static QString globalKeysUnavailable(bool isSearch);

    // A language's name in that language itself, first letter uppercased ("Français", "English");
    // the identifier itself when no name is known for it.
    static QString languageDisplayName(const QString& identifier);
    // The language row's choice: the chosen language's name, or following the computer.
    static QString languageChoice(const std::optional<QString>& chosen);
    // "Langue de l'ordinateur (<name of the computer's language>)".
    static QString macLanguageChoice(const QString& systemLanguage);
    // The note under the language row: what language the interface keeps or will take, with
    // `chosen` the user's choice (none: follow the computer), `systemLanguage` the computer's
    // language and `running` the language the interface runs in.
    static QString languageNote(const std::optional<QString>& chosen, const QString& systemLanguage,
                                const QString& running);
    // The note under the launch-at-login switch: the last change failed (whatever the state), or
    // the desktop needs the user's approval, or the usual reminder.
    static QString launchAtLoginNote(LaunchAtLogin state, bool couldNotChange);
    // The hint under the search for the user's file manager: the same for not asked, being asked
    // and found; refused; no file manager we know.
    static QString automationHint(AutomationAccess access);

    // "<p> % · <done> sur <total> Go" for a download of `total` bytes, `fraction` done (clamped to
    // 0…1; the percentage truncated).
    static QString downloadProgress(qint64 total, double fraction);
    // The same in megabytes: "<p> % · <done> sur <total> Mo".
    static QString downloadProgressMegabytes(qint64 total, double fraction);
    // The space a download lacks, rounded up: at least "1 Mo", whole megabytes below 1 Go, tenths
    // of a gigabyte above.
    static QString missingSpace(qint64 missingBytes);
    // Why a download failed: the disk lacks `missingBytes`, the transfer stopped, the file was
    // damaged, no server could be reached, the server refused the file. `kept` says whether the
    // bytes received stay for the next attempt to go on from (a damaged file is received anew
    // whatever else stays, and its sentence says so).
    static QString downloadDiskFull(qint64 missingBytes, bool kept = false);
    static QString downloadInterrupted(bool kept);
    static QString downloadCorrupted();
    static QString downloadNoConnection(bool kept);
    static QString downloadRefused(bool kept = false);
    // The sentence of a failed download, by its reason.
    static QString downloadProblem(const DownloadProblem& problem);
    // The status line of the photos-and-sounds option of `size` bytes, not installed or installed.
    // (While it downloads, is verified or has failed, the line is `downloadProgress`,
    // `verifyingFile` or the failure's sentence.)
    static QString packMissing(qint64 size);
    static QString packInstalled(qint64 size);
    // The status line of the photos-and-sounds option of `size` bytes: its progress, its failure,
    // "Vérification du fichier", or the missing or installed line.
    static QString packStatus(const ModelProgress& progress, qint64 size);
    // Why no model of Quorvane AI is offered on this computer: the instruction sets its processor
    // lacks (ProcessorSupport), joined by ", ".
    static QString unsupportedProcessor(const QStringList& missingInstructions);

    // ---- Dates and places ---------------------------------------------------------------------

    // The date line of a history entry, in the time zone: "Aujourd'hui, 09:05", "Hier, 23:59", or
    // the day and abbreviated month (with the year when it is not the year of `now`), ", " and the
    // time.
    static QString runDate(const QDateTime& date, const QDateTime& now,
                           const QTimeZone& zone = QTimeZone::systemTimeZone());
    // The second line of a found file: its folder's name, " · " and its modification date (day and
    // abbreviated month, with the year unless it is the year of `now`); the folder's name alone
    // when the date cannot be read.
    static QString fileDetail(const QString& path, const QDateTime& now);
    // The same date alone; the empty text when it cannot be read.
    static QString modificationDate(const QString& path, const QDateTime& now);
    // The reason line of a file to sort: "Arrivé <when>" for a file that arrived in its folder,
    // "Ouvert <when>" for one last opened, `when` being the date relative to `now` ("hier", "il y a
    // 3 jours").
    static QString activity(const ToSort::Activity& activity, const QDateTime& now);
    // The last two components of a path joined with " › " (all of them when there are fewer).
    static QString pathLabel(const QString& path);
    // The text without surrounding spaces (every Unicode space separator) and tabs; line breaks
    // are kept.
    static QString trimmedSpaces(const QString& text);

private:
    // The ICU name of `locale()` for dates: its language with the region of the user's settings,
    // which Qt cannot always pair (English dates on a French system keep a 24-hour clock).
    static QString dateLocale();
    // Whether a filter's participles take the feminine: a single category among screenshots,
    // images, videos and archives.
    static bool isFeminine(const FileFilter& filter);
    // A filter's size threshold in bytes, rounded half away from zero and saturated.
    static qint64 thresholdBytes(double megabytes);
    // A number of gigabytes with one fraction digit, a no-break space and "Go".
    static QString gigabytesText(double gigabytes);
    static QString dayText(const QDateTime& date, const QDateTime& now, const QTimeZone& zone);
};

} // namespace quorvane
