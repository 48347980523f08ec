// The sentences that describe a custom action in the actions editor.

#include "core/Paths.h"
#include "ui/foundation/Wording.h"

namespace quorvane {

// Builds the phrases shown for a custom action out of its filter and its destination.
// actionSentence assembles a full sentence: a subject, then the conditions the filter sets, then
// the destination, or an ellipsis while there is none. categorySubject supplies the subject when
// the filter holds exactly one category, and suggestedActionName reads the same filter and
// destination to propose a short title. Nothing is stored between calls.
QString Wording::categorySubject(FileCategory category)
{
    switch (category.value) {
    case FileCategory::documents:
        return tr("Les documents");
    case FileCategory::screenshots:
        return tr("Les captures");
    case FileCategory::images:
        return tr("Les images");
    case FileCategory::videos:
        return tr("Les vidéos");
    case FileCategory::audio:
        return tr("Les fichiers audio");
    case FileCategory::archives:
        return tr("Les archives");
    case FileCategory::installers:
        return tr("Les installeurs");
    case FileCategory::other:
        return tr("Les autres fichiers");
    }
    return tr("Les autres fichiers");
}

QString Wording::destinationLabel(const CustomAction& action)
{
    // The path is shown in all three outcomes. An existing folder is tested first, so the
    // reachable case covers just a folder that is still to be created.
    const QString path = pathLabel(action.destination);
    if (action.destinationIsFolder())
        return QStringLiteral("→ ") + path;
    if (action.destinationIsReachable())
        return tr("→ %1 · créé au premier rangement").arg(path);
    return tr("Dossier introuvable : %1").arg(path);
}

QString Wording::suggestedActionName(const FileFilter& filter, const std::optional<QString>& destination)
{
    // The most specific source wins: words of the name, then a lone category, then the last
    // component of the destination. With none of them the result is an empty string.
    const QString words = trimmedSpaces(filter.nameContains);
    if (!words.isEmpty())
        return capitalizedFirst(words);
    if (filter.categories.size() == 1)
        return filter.categories.begin()->localizedName();
    if (destination)
        return lastComponent(*destination);
    return {};
}

QString Wording::actionSentence(const FileFilter& filter, const std::optional<QString>& destination)
{
    // Taken once, so that the participles below agree with the subject, as in « Les images
    // téléchargées » against « Les documents téléchargés ».
    const bool feminine = isFeminine(filter);
    QString subject;
    if (filter.isEmpty())
        subject = tr("Tous les fichiers de la sélection");
    else if (filter.categories.size() == 1)
        subject = categorySubject(*filter.categories.begin());
    else
        subject = tr("Les fichiers");

    QStringList conditions;
    const QString words = trimmedSpaces(filter.nameContains);
    if (!words.isEmpty())
        conditions.append(tr("dont le nom contient « %1 »").arg(words));
    const QString origin = trimmedSpaces(filter.origin);
    if (!origin.isEmpty())
        conditions.append(
            (feminine ? tr("téléchargées depuis %1") : tr("téléchargés depuis %1")).arg(origin));
    if (filter.olderThanDays) {
        const qint64 days = *filter.olderThanDays;
        // One day has its own wording, without a number; other values go through the plural.
        if (days == 1)
            conditions.append(feminine ? tr("arrivées il y a plus d'un jour")
                                       : tr("arrivés il y a plus d'un jour"));
        else
            conditions.append(
                (feminine ? tr("arrivées il y a plus de %1 jours") : tr("arrivés il y a plus de %1 jours"))
                    .arg(number(days)));
    }
    if (filter.largerThanMegabytes)
        conditions.append(tr("de plus de %1").arg(byteSize(thresholdBytes(*filter.largerThanMegabytes))));

    // The list is joined by the locale's own rules, so two conditions in French read « a et b ».
    const QString description = conditions.isEmpty()
                                    ? subject
                                    : subject + QLatin1Char(' ') + locale().createSeparatedList(conditions);
    // Both values go into one arg call: a « %2 » typed by the user inside the description is then
    // left as text, which chained calls would replace.
    if (destination)
        return tr("%1 iront dans %2.").arg(description, pathLabel(*destination));
    return description + QStringLiteral("…");
}

} // namespace quorvane
