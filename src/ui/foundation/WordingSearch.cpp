// The sentences around a file search: the command bar's rows and the search window's counts.

#include "ui/foundation/Wording.h"

namespace quorvane {

// Words a file search from its prompt to the choice of what to do with the results. searchTitle
// turns the filter into a title made of short parts that ends with the count, while the other
// methods turn counts into button labels and summaries. Two names are overloaded: the longer
// foundFiles and actOnFiles fall back on the versions that take a count alone when folders or
// words add nothing. Nothing is remembered between calls.
QString Wording::searchPrompt()
{
    return tr("Cherche des fichiers, puis choisis quoi en faire");
}

QString Wording::searchTitle(const FileFilter& filter, qint64 count)
{
    // An empty filter has no criteria to list, so a fixed title stands in front of the count.
    if (filter.isEmpty())
        return tr("Fichiers trouvés · %1").arg(number(count));
    const bool feminine = isFeminine(filter);
    QStringList parts;
    // Several categories add no part, as the title has room for one name; nor do the words of
    // nameContains appear here.
    if (filter.categories.size() == 1)
        parts.append(filter.categories.begin()->localizedName());
    if (filter.olderThanDays) {
        const qint64 days = *filter.olderThanDays;
        if (days == 1)
            parts.append(feminine ? tr("arrivées depuis plus d'un jour")
                                  : tr("arrivés depuis plus d'un jour"));
        else
            parts.append(
                (feminine ? tr("arrivées depuis plus de %1 jours") : tr("arrivés depuis plus de %1 jours"))
                    .arg(number(days)));
    }
    if (filter.largerThanMegabytes)
        parts.append(tr("plus de %1").arg(byteSize(thresholdBytes(*filter.largerThanMegabytes))));
    const QString origin = trimmedSpaces(filter.origin);
    if (!origin.isEmpty())
        parts.append((feminine ? tr("venues de %1") : tr("venus de %1")).arg(origin));
    // The count is added unconditionally, so the joined title is never empty.
    parts.append(countPhrase(count, tr("1 fichier"), tr("%1 fichiers")));
    // Without a category the title may begin with a lower-case part such as « plus de » or « venus
    // de ». The capital is therefore applied to the joined text, not to each part.
    return capitalizedFirst(parts.join(QStringLiteral(" · ")));
}

QString Wording::foundFiles(qint64 count)
{
    return countPhrase(count, tr("1 fichier trouvé"), tr("%1 fichiers trouvés"));
}

QString Wording::foundFiles(qint64 count, qint64 folders)
{
    // Below two folders the place tells nothing, so foundFiles(8, 1) gives the short form and
    // foundFiles(8, 3) gives « 8 fichiers trouvés dans 3 dossiers ».
    if (folders < 2)
        return foundFiles(count);
    if (count == 1)
        return tr("1 fichier trouvé dans %1 dossiers").arg(number(folders));
    return tr("%1 fichiers trouvés dans %2 dossiers").arg(number(count), number(folders));
}

QString Wording::showAllResults(qint64 count)
{
    return countPhrase(count, tr("Voir le résultat"), tr("Voir les %1 résultats"));
}

QString Wording::actOnFiles(qint64 count)
{
    return countPhrase(count, tr("Agir sur le fichier"), tr("Agir sur les %1 fichiers"));
}

QString Wording::actOnFiles(ActGroup group, qint64 count, const QStringList& words)
{
    // Used by the byName and inText groups; the all group ignores the words.
    const QString joined = words.join(QLatin1Char(' '));
    switch (group) {
    case ActGroup::all:
        return actOnFiles(count);
    case ActGroup::byName:
        // The placeholders shift between the two forms: %1 is the words in the singular, but the
        // count in the plural, where the words become %2.
        if (count == 1)
            return tr("Agir sur le fichier dont le nom contient « %1 »").arg(joined);
        return tr("Agir sur les %1 fichiers dont le nom contient « %2 »").arg(number(count), joined);
    case ActGroup::inText:
        if (count == 1)
            return tr("Agir sur le fichier où « %1 » est dans le texte").arg(joined);
        return tr("Agir sur les %1 fichiers où « %2 » est dans le texte").arg(number(count), joined);
    }
    return actOnFiles(count);
}

QString Wording::matchPlace(bool inText)
{
    return inText ? tr("dans le texte") : tr("dans le nom");
}

QString Wording::whatToDo(qint64 checked)
{
    if (checked == 1)
        return tr("Que faire du fichier choisi ?");
    // With nothing checked there is no file to ask about, so the text becomes an instruction.
    if (checked == 0)
        return tr("Coche des fichiers pour agir");
    return tr("Que faire des %1 fichiers choisis ?").arg(number(checked));
}

QString Wording::outOfFound(qint64 count)
{
    return countPhrase(count, tr("sur 1 trouvé"), tr("sur %1 trouvés"));
}

QString Wording::folders(qint64 count)
{
    // Zero gets its own words instead of a number.
    if (count == 0)
        return tr("Aucun dossier");
    return countPhrase(count, tr("1 dossier"), tr("%1 dossiers"));
}

} // namespace quorvane
