#include "ui/foundation/PetalAction.h"

#include <QCoreApplication>

namespace quorvane {

namespace {

struct ActionRow
{
    PetalAction action;
    const char* raw;
    const char* title;
    const char* subtitle;
    const char* symbol;
    bool available;
};

// clang-format off
const ActionRow rows[] = {
    {PetalAction::byType, "byType", QT_TRANSLATE_NOOP("PetalAction", "Par catégorie"),
     QT_TRANSLATE_NOOP("PetalAction", "Images, documents, vidéos…"), "square.grid.2x2", true},
    {PetalAction::byDate, "byDate", QT_TRANSLATE_NOOP("PetalAction", "Par date"),
     QT_TRANSLATE_NOOP("PetalAction", "Un dossier par mois"), "calendar", true},
    {PetalAction::toSort, "toSort", QT_TRANSLATE_NOOP("PetalAction", "À trier"),
     QT_TRANSLATE_NOOP("PetalAction", "Ce qui dort depuis 30 jours"), "clock", true},
    {PetalAction::bySubject, "bySubject", QT_TRANSLATE_NOOP("PetalAction", "Par sujet"),
     QT_TRANSLATE_NOOP("PetalAction", "Après la V1 : son pétale reste grisé"), "square.3.layers.3d", false},
    {PetalAction::usual, "usual", QT_TRANSLATE_NOOP("PetalAction", "Comme d'habitude"),
     QT_TRANSLATE_NOOP("PetalAction", "Dans tes dossiers"), "tray.and.arrow.down", false},
    {PetalAction::duplicates, "duplicates", QT_TRANSLATE_NOOP("PetalAction", "Doublons"),
     QT_TRANSLATE_NOOP("PetalAction", "Fichiers identiques"), "square.on.square", true},
    {PetalAction::cleanUp, "cleanUp", QT_TRANSLATE_NOOP("PetalAction", "Nettoyer"),
     QT_TRANSLATE_NOOP("PetalAction", "Installeurs, doublons"), "trash", true},
    {PetalAction::rename, "rename", QT_TRANSLATE_NOOP("PetalAction", "Renommer"),
     QT_TRANSLATE_NOOP("PetalAction", "D'après le contenu"), "pencil", true},
    {PetalAction::extensions, "extensions", QT_TRANSLATE_NOOP("PetalAction", "Extensions"),
     QT_TRANSLATE_NOOP("PetalAction", "Convertir, compresser"), "puzzlepiece.extension", true},
};
// clang-format on

const ActionRow& row(PetalAction action)
{
    return rows[static_cast<int>(action)];
}

} // namespace

const QList<PetalAction>& allPetalActions()
{
    static const QList<PetalAction> all = [] {
        QList<PetalAction> list;
        for (const ActionRow& r : rows)
            list.append(r.action);
        return list;
    }();
    return all;
}

QString rawValue(PetalAction action)
{
    return QLatin1String(row(action).raw);
}

std::optional<PetalAction> petalActionFromRawValue(const QString& raw)
{
    for (const ActionRow& r : rows) {
        if (raw == QLatin1String(r.raw))
            return r.action;
    }
    return std::nullopt;
}

QString title(PetalAction action)
{
    return QCoreApplication::translate("PetalAction", row(action).title);
}

QString subtitle(PetalAction action)
{
    return QCoreApplication::translate("PetalAction", row(action).subtitle);
}

QString symbol(PetalAction action)
{
    return QLatin1String(row(action).symbol);
}

bool isAvailable(PetalAction action)
{
    return row(action).available;
}

size_t qHash(PetalAction action, size_t seed)
{
    return qHash(rawValue(action), seed);
}

} // namespace quorvane
