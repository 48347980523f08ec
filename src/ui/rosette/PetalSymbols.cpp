#include "ui/rosette/PetalSymbols.h"

#include "core/TextRules.h"
#include "ui/foundation/PetalAction.h"

#include <QCoreApplication>

namespace quorvane {

namespace PetalSymbols {

namespace {

struct SymbolRow
{
    const char* name;
    const char* keywords;
};

struct SectionRow
{
    const char* title;
    std::initializer_list<SymbolRow> symbols;
};

QList<Section> buildSections()
{
    // clang-format off
    const SectionRow rows[] = {
        {QT_TRANSLATE_NOOP("PetalSymbols", "Dossiers et documents"), {
            {"folder", "dossier"},
            {"folder.badge.plus", "dossier nouveau ajouter"},
            {"tray", "boite arrivee"},
            {"tray.full", "boite pleine"},
            {"tray.and.arrow.down", "ranger habitude boite"},
            {"archivebox", "archive carton"},
            {"doc", "document fichier"},
            {"doc.text", "document texte lettre"},
            {"doc.richtext", "document mise en page"},
            {"doc.on.doc", "copie doublon"},
            {"square.grid.2x2", "type grille"},
            {"square.3.layers.3d", "sujet couches"},
            {"square.on.square", "doublons copie"},
            {"calendar", "date calendrier mois"},
            {"clock", "heure temps ancien"},
            {"paperclip", "piece jointe trombone"},
            {"link", "lien"},
            {"tag", "etiquette tag"},
            {"bookmark", "signet favori"},
            {"magnifyingglass", "chercher recherche loupe"},
            {"trash", "corbeille nettoyer supprimer"},
            {"scissors", "couper ciseaux"},
            {"pencil", "renommer ecrire crayon"},
            {"signature", "signature contrat"},
            {"checkmark.circle", "fait valide coche"},
            {"checklist", "liste taches"},
            {"number", "numero chiffre"},
        }},
        {QT_TRANSLATE_NOOP("PetalSymbols", "Travail et argent"), {
            {"briefcase", "travail mallette client"},
            {"building.2", "entreprise bureau immeuble"},
            {"chart.bar", "graphique statistiques"},
            {"chart.pie", "camembert budget"},
            {"creditcard", "carte bancaire paiement"},
            {"banknote", "argent billet facture"},
            {"eurosign.circle", "euro argent prix"},
            {"cart", "achat panier courses"},
            {"bag", "sac achat boutique"},
            {"percent", "pourcentage remise impots"},
            {"envelope", "courrier mail lettre"},
            {"paperplane", "envoyer"},
            {"phone", "telephone appel"},
            {"person", "personne contact"},
            {"person.2", "equipe famille gens"},
            {"graduationcap", "ecole etudes diplome"},
            {"book", "livre lecture"},
            {"books.vertical", "bibliotheque livres"},
            {"newspaper", "journal article presse"},
            {"lightbulb", "idee ampoule"},
        }},
        {QT_TRANSLATE_NOOP("PetalSymbols", "Photos, musique et vidéo"), {
            {"photo", "photo image"},
            {"photo.on.rectangle", "photos images album"},
            {"camera", "appareil photo capture"},
            {"video", "video camera"},
            {"film", "film cinema"},
            {"music.note", "musique son"},
            {"mic", "micro voix memo vocal"},
            {"headphones", "casque podcast audio"},
            {"play.rectangle", "lecture video"},
            {"waveform", "audio son enregistrement"},
            {"paintpalette", "dessin peinture design"},
            {"paintbrush", "pinceau creation"},
            {"pencil.and.ruler", "plan architecture"},
            {"scribble", "griffonnage croquis"},
            {"display", "ecran capture"},
            {"desktopcomputer", "ordinateur mac bureau"},
            {"laptopcomputer", "portable mac"},
            {"iphone", "telephone iphone"},
            {"gamecontroller", "jeu manette"},
        }},
        {QT_TRANSLATE_NOOP("PetalSymbols", "Maison et voyage"), {
            {"house", "maison logement"},
            {"car", "voiture garage"},
            {"airplane", "avion voyage vol"},
            {"bicycle", "velo"},
            {"tram", "train tram transport"},
            {"map", "carte plan"},
            {"mappin", "lieu adresse"},
            {"globe.europe.africa", "monde europe voyage"},
            {"beach.umbrella", "vacances plage"},
            {"suitcase", "valise voyage"},
            {"heart", "coeur favori sante"},
            {"cross.case", "sante medecin trousse"},
            {"pills", "medicament pharmacie"},
            {"leaf", "nature plante"},
            {"pawprint", "animal chien chat"},
            {"gift", "cadeau anniversaire"},
            {"fork.knife", "restaurant repas cuisine"},
            {"cup.and.saucer", "cafe pause"},
            {"sun.max", "soleil ete"},
            {"moon", "nuit lune"},
            {"star", "etoile important"},
            {"flag", "drapeau important"},
            {"bell", "rappel cloche"},
        }},
        {QT_TRANSLATE_NOOP("PetalSymbols", "Rangement"), {
            {"shippingbox", "colis carton demenagement"},
            {"externaldrive", "disque externe sauvegarde"},
            {"cloud", "nuage cloud"},
            {"icloud", "icloud nuage"},
            {"lock", "cadenas prive"},
            {"key", "cle mot de passe"},
            {"hammer", "outil bricolage"},
            {"wrench.and.screwdriver", "outils reparation"},
            {"square.and.arrow.down", "telecharger"},
            {"square.and.arrow.up", "partager exporter"},
            {"arrow.triangle.2.circlepath", "boucle repeter"},
            {"arrow.up.arrow.down", "trier ordre"},
            {"xmark.bin", "jeter poubelle"},
            {"textformat", "texte police"},
        }},
    };
    // clang-format on
    QList<Section> result;
    for (const SectionRow& row : rows) {
        Section section{QCoreApplication::translate("PetalSymbols", row.title), {}};
        for (const SymbolRow& symbol : row.symbols)
            section.symbols.append({QLatin1String(symbol.name), QLatin1String(symbol.keywords)});
        result.append(section);
    }
    return result;
}

QStringList wordsAtSpaces(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

const QList<Section>& sections()
{
    static const QList<Section> built = buildSections();
    return built;
}

const QList<Symbol>& all()
{
    static const QList<Symbol> flat = [] {
        QList<Symbol> list;
        for (const Section& section : sections())
            list.append(section.symbols);
        return list;
    }();
    return flat;
}

bool matches(const Symbol& symbol, const QStringList& words)
{
    QString searchable = symbol.keywords + QLatin1Char(' ') + symbol.name;
    searchable.replace(QLatin1Char('.'), QLatin1Char(' '));
    const QStringList symbolWords = wordsAtSpaces(text::folded(searchable));
    if (symbolWords.isEmpty())
        return false;
    for (const QString& word : words) {
        const bool found = std::any_of(symbolWords.cbegin(), symbolWords.cend(),
                                       [&](const QString& candidate) { return candidate.startsWith(word); });
        if (!found)
            return false;
    }
    return true;
}

QList<Symbol> search(const QString& query)
{
    const QStringList words = wordsAtSpaces(text::folded(query));
    if (words.isEmpty())
        return all();
    QList<Symbol> result;
    for (const Symbol& symbol : all()) {
        if (matches(symbol, words))
            result.append(symbol);
    }
    return result;
}

bool isKnown(const QString& name)
{
    for (const Symbol& symbol : all()) {
        if (symbol.name == name)
            return true;
    }
    for (PetalAction action : allPetalActions()) {
        if (symbol(action) == name)
            return true;
    }
    return false;
}

} // namespace PetalSymbols

size_t qHash(const PetalSymbols::Symbol& symbol, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, symbol.name);
    return combine(seed, symbol.keywords);
}

} // namespace quorvane
