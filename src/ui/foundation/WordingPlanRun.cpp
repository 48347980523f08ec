// The sentences of a run: the rosette's scope, the plan preview's footer, rows and banners, the
// toasts during and after a run, and the history's lines.

#include "ui/foundation/Wording.h"

namespace quorvane {

// ---- Scope of the rosette ---------------------------------------------------------------------------

QString Wording::selectedItems(qint64 count)
{
    // Singular and plural are passed as two whole phrases, because the participle changes along
    // with the noun.
    return countPhrase(count, tr("1 élément sélectionné"), tr("%1 éléments sélectionnés"));
}

QString Wording::readingContent(qint64 done, qint64 total)
{
    return tr("Lecture du contenu, %1 sur %2").arg(number(done), number(total));
}

// ---- Footer, rows and banners of the plan preview ---------------------------------------------------

QString Wording::moves(qint64 count)
{
    return countPhrase(count, tr("1 déplacement"), tr("%1 déplacements"));
}

QString Wording::copies(qint64 count)
{
    return countPhrase(count, tr("1 copie"), tr("%1 copies"));
}

QString Wording::binned(qint64 count)
{
    // The phrase has no noun to agree with, so one wording serves 1 as well as 12.
    return tr("%1 à la corbeille").arg(number(count));
}

QString Wording::toDownload(qint64 count, qint64 bytes)
{
    // The count comes first and the size second: three files give « 3 à télécharger, » followed by
    // their total size.
    return tr("%1 à télécharger, %2").arg(number(count), byteSize(bytes));
}

QString Wording::ignored(qint64 count)
{
    return countPhrase(count, tr("1 ignoré"), tr("%1 ignorés"));
}

QString Wording::toCheck(qint64 count)
{
    return tr("%1 à vérifier").arg(number(count));
}

QString Wording::willDownload(qint64 bytes)
{
    return tr("Sera téléchargé · %1").arg(byteSize(bytes));
}

QString Wording::willDownloadFromCloud(qint64 bytes, const std::optional<QString>& service)
{
    // Without a service name the sentence speaks of the cloud in general. The test must come
    // before *service is read, since dereferencing an empty optional is undefined.
    if (!service)
        return tr("Sera téléchargé (%1) et ne sera plus dans le cloud.").arg(byteSize(bytes));
    return tr("Sera téléchargé (%1) et ne sera plus dans %2.").arg(byteSize(bytes), *service);
}

QString Wording::planCap(qint64 cap, qint64 remaining)
{
    // The limit is worded in the plural whatever its value, so cap is expected to be above 1.
    const QString limit = tr("Un plan range %1 fichiers au plus.").arg(number(cap));
    // Expects at least one file left over. With remaining at 1 the number is dropped; with 40 the
    // text is « Les 40 suivants restent en place. ».
    const QString rest = remaining == 1 ? tr("Le suivant reste en place.")
                                        : tr("Les %1 suivants restent en place.").arg(number(remaining));
    return limit + QLatin1Char(' ') + rest;
}

QString Wording::confidence(Confidence confidence)
{
    switch (confidence) {
    case Confidence::sure:
        return tr("Sûr");
    case Confidence::likely:
        return tr("Probable");
    case Confidence::toCheck:
        return tr("À vérifier");
    }
    // A value outside the enumeration gets the most cautious wording, the same as toCheck.
    return tr("À vérifier");
}

QString Wording::packOffer(qint64 photos, qint64 sounds)
{
    // The two cases of a single file come first because they carry no number. The tests below rely
    // on them having returned already.
    if (photos == 1 && sounds == 0)
        return tr("L'option photos et sons de Quorvane AI peut nommer cette photo.");
    if (photos == 0 && sounds == 1)
        return tr("L'option photos et sons de Quorvane AI peut nommer ce son.");
    // A single photo has already returned, so the plural fits. Zero photos with zero sounds also
    // ends here and reads « ces 0 photos », so callers need at least one file.
    if (sounds == 0)
        return tr("L'option photos et sons de Quorvane AI peut nommer ces %1 photos.").arg(number(photos));
    // Reached with sounds different from 0. A mix such as 2 photos and 1 sound fails this test and
    // goes on to the last sentence, which counts 3 files.
    if (photos == 0 && sounds >= 2)
        return tr("L'option photos et sons de Quorvane AI peut nommer ces %1 sons.").arg(number(sounds));
    // Photos and sounds together (and counts that cannot occur, such as negative ones).
    return tr("L'option photos et sons de Quorvane AI peut nommer ces %1 fichiers.")
        .arg(number(photos + sounds));
}

// ---- Toasts during and after a run ------------------------------------------------------------------

QString Wording::tidying(qint64 done, qint64 total)
{
    return tr("Rangement en cours, %1 sur %2").arg(number(done), number(total));
}

QString Wording::tidied(qint64 count)
{
    return countPhrase(count, tr("1 élément rangé"), tr("%1 éléments rangés"));
}

QString Wording::trashed(qint64 count)
{
    return countPhrase(count, tr("1 élément mis à la corbeille"), tr("%1 éléments mis à la corbeille"));
}

QString Wording::putBack(qint64 count)
{
    return countPhrase(count, tr("1 élément remis en place"), tr("%1 éléments remis en place"));
}

QString Wording::copiesCreated(qint64 count)
{
    return countPhrase(count, tr("1 copie créée"), tr("%1 copies créées"));
}

QString Wording::alreadyLightKept(qint64 count)
{
    // In the singular and the plural alike, noun, adjective and participle agree together, so the
    // full phrases are kept apart instead of being put together from pieces.
    return countPhrase(count, tr("1 fichier déjà assez léger laissé tel quel"),
                       tr("%1 fichiers déjà assez légers laissés tels quels"));
}

QString Wording::renamedFiles(qint64 count)
{
    return countPhrase(count, tr("1 fichier renommé"), tr("%1 fichiers renommés"));
}

QString Wording::notMovedShort(qint64 count)
{
    return countPhrase(count, tr("1 n'a pas pu être déplacé"), tr("%1 n'ont pas pu être déplacés"));
}

QString Wording::couldNotReturn(qint64 count)
{
    return countPhrase(count, tr("1 n'a pas pu revenir"), tr("%1 n'ont pas pu revenir"));
}

QString Wording::stopped(qint64 done, qint64 total)
{
    // The wording agrees with done, not with total: 1 out of 12 gives « 1 élément rangé sur 12 ».
    // Zero done takes the plural sentence below.
    if (done == 1)
        return tr("Rangement arrêté, 1 élément rangé sur %1").arg(number(total));
    return tr("Rangement arrêté, %1 éléments rangés sur %2").arg(number(done), number(total));
}

QString Wording::notMoved(qint64 failed, qint64 tidied)
{
    // Each half agrees with its own count. With failed = 2 and tidied = 1 the text is « 2 éléments
    // n'ont pas pu être déplacés. L'autre est rangé. ».
    const QString first = countPhrase(failed, tr("1 élément n'a pas pu être déplacé."),
                                      tr("%1 éléments n'ont pas pu être déplacés."));
    // « L'autre » and « Les autres » refer back to the first sentence, so the two halves must stay
    // in this order.
    const QString second = countPhrase(tidied, tr("L'autre est rangé."), tr("Les %1 autres sont rangés."));
    return first + QLatin1Char(' ') + second;
}

// ---- History ----------------------------------------------------------------------------------------

QString Wording::filesMoved(qint64 count)
{
    return countPhrase(count, tr("1 fichier a bougé depuis"), tr("%1 fichiers ont bougé depuis"));
}

QString Wording::filesModified(const QStringList& names)
{
    // A lone file is named, several are just counted. The size test also protects constFirst,
    // which needs a list that is not empty.
    if (names.size() == 1)
        return tr("« %1 » a été modifié depuis le rangement.").arg(names.constFirst());
    return tr("%1 fichiers ont été modifiés depuis le rangement.").arg(number(names.size()));
}

QString Wording::runSummary(qint64 moved, qint64 trashed)
{
    // Counts below 1 add no part, so the separator appears just when both parts exist. If neither
    // count reaches 1, the result is an empty string, which the caller has to expect.
    QStringList parts;
    if (moved >= 1)
        parts.append(items(moved));
    // Reuses the wording of the plan preview: trashed = 2 adds « 2 à la corbeille ».
    if (trashed >= 1)
        parts.append(binned(trashed));
    return parts.join(QStringLiteral(" · "));
}

} // namespace quorvane
