#include "ui/commandbar/CommandPhrases.h"

#include <QCoreApplication>
#include <QHash>
#include <array>

namespace quorvane {

namespace {

// One list per action, in the actions' declaration order.
using PerAction = std::array<QStringList, 9>;

// clang-format off
const PerAction& keywordTable()
{
    static const PerAction table{{
        // byType
        {u"type"_qs, u"types"_qs, u"categor*"_qs, u"format"_qs, u"formats"_qs, u"extension"_qs,
         u"extensions"_qs, u"genre"_qs, u"genres"_qs, u"kind"_qs, u"kinds"_qs, u"typ"_qs, u"typen"_qs,
         u"kategorie*"_qs, u"formate"_qs, u"dateityp*"_qs, u"tipo"_qs, u"tipos"_qs, u"tipi"_qs,
         u"formato*"_qs, u"formati"_qs, u"種類"_qs, u"形式"_qs, u"カテゴリ"_qs},
        // byDate
        {u"mois"_qs, u"date"_qs, u"dates"_qs, u"annee"_qs, u"annees"_qs, u"chronologique"_qs,
         u"chronologiquement"_qs, u"month*"_qs, u"year*"_qs, u"chronolog*"_qs, u"datum"_qs,
         u"monat*"_qs, u"jahr*"_qs, u"fecha*"_qs, u"meses"_qs, u"por mes"_qs, u"mensual*"_qs,
         u"mensal*"_qs, u"ano"_qs, u"anos"_qs, u"cronolog*"_qs, u"data"_qs, u"mese"_qs, u"mesi"_qs,
         u"anno"_qs, u"anni"_qs, u"日付"_qs, u"月別"_qs, u"年別"_qs},
        // toSort
        {u"a trier"_qs, u"traine*"_qs, u"vieux"_qs, u"vieilles"_qs, u"anciens"_qs, u"anciennes"_qs,
         u"dort"_qs, u"dorment"_qs, u"to sort"_qs, u"old"_qs, u"unused"_qs, u"lying around"_qs,
         u"aussortier*"_qs, u"alte"_qs, u"alten"_qs, u"ungenutzt*"_qs, u"por ordenar"_qs,
         u"viejo*"_qs, u"sin usar"_qs, u"da riordinare"_qs, u"vecch*"_qs, u"inutilizzat*"_qs,
         u"para organizar"_qs, u"velho*"_qs, u"sem uso"_qs, u"古い"_qs, u"未整理"_qs},
        // bySubject
        {u"sujet"_qs, u"sujets"_qs, u"theme"_qs, u"themes"_qs, u"thematique"_qs, u"thematiques"_qs,
         u"subject*"_qs, u"topic*"_qs, u"thema"_qs, u"themen"_qs, u"tema"_qs, u"temas"_qs,
         u"temi"_qs, u"asunto*"_qs, u"argoment*"_qs, u"assunto*"_qs, u"テーマ"_qs, u"話題"_qs},
        // usual
        {u"habitude"_qs, u"habitudes"_qs, u"mes dossiers"_qs, u"comme d hab"_qs, u"as usual"_qs,
         u"usual"_qs, u"my folders"_qs, u"wie immer"_qs, u"gewohnt*"_qs, u"meine ordner"_qs,
         u"como siempre"_qs, u"habitual*"_qs, u"mis carpetas"_qs, u"come sempre"_qs, u"solit*"_qs,
         u"mie cartelle"_qs, u"como sempre"_qs, u"minhas pastas"_qs, u"いつも"_qs},
        // duplicates
        {u"doublon*"_qs, u"double"_qs, u"doubles"_qs, u"identique"_qs, u"identiques"_qs,
         u"duplicata"_qs, u"duplicatas"_qs, u"duplicate*"_qs, u"identical"_qs, u"duplikat*"_qs,
         u"doppelt*"_qs, u"identisch*"_qs, u"duplicad*"_qs, u"repetid*"_qs, u"identic*"_qs,
         u"duplicat*"_qs, u"doppion*"_qs, u"重複"_qs, u"同じ"_qs},
        // cleanUp
        {u"netto*"_qs, u"menage"_qs, u"installeur*"_qs, u"dmg"_qs, u"clean*"_qs, u"junk"_qs,
         u"installer*"_qs, u"aufraum*"_qs, u"bereinig*"_qs, u"limpi*"_qs, u"limpa*"_qs,
         u"instalador*"_qs, u"pulisc*"_qs, u"pulizia"_qs, u"掃除"_qs, u"インストーラ"_qs},
        // rename
        {u"renomm*"_qs, u"nom"_qs, u"noms"_qs, u"intitule*"_qs, u"rename*"_qs, u"name"_qs,
         u"names"_qs, u"umbenenn*"_qs, u"namen"_qs, u"renombr*"_qs, u"nombre*"_qs, u"rinomin*"_qs,
         u"nome"_qs, u"nomi"_qs, u"renome*"_qs, u"nomes"_qs, u"名前"_qs, u"リネーム"_qs},
        // extensions
        {u"jpg"_qs, u"jpeg"_qs, u"redui*"_qs, u"compress*"_qs, u"heic"_qs, u"extensions"_qs,
         u"shrink"_qs, u"konvertier*"_qs, u"umwandel*"_qs, u"komprim*"_qs, u"comprim*"_qs,
         u"変換"_qs, u"圧縮"_qs},
    }};
    return table;
}

// The display phrases, which are also the first French example phrase of each action.
const char* const displayPhrases[] = {
    QT_TRANSLATE_NOOP("CommandMatcher", "Range par catégorie"),
    QT_TRANSLATE_NOOP("CommandMatcher", "Range par mois"),
    QT_TRANSLATE_NOOP("CommandMatcher", "Mets à trier ce qui traîne"),
    QT_TRANSLATE_NOOP("CommandMatcher", "Regroupe par sujet"),
    QT_TRANSLATE_NOOP("CommandMatcher", "Range dans mes dossiers"),
    QT_TRANSLATE_NOOP("CommandMatcher", "Vire les doublons"),
    QT_TRANSLATE_NOOP("CommandMatcher", "Fais le ménage"),
    QT_TRANSLATE_NOOP("CommandMatcher", "Renomme d'après le contenu"),
    QT_TRANSLATE_NOOP("CommandMatcher", "Convertis les photos en JPG"),
};

const PerAction& frenchTable()
{
    static const PerAction table{{
        {u"Range par catégorie"_qs, u"Range par type de fichier"_qs,
         u"Sépare les PDF, les images et les vidéos"_qs,
         u"Mets chaque sorte de fichier dans son dossier"_qs},
        {u"Range par mois"_qs, u"Classe les fichiers selon le moment où ils sont arrivés"_qs,
         u"Trie par ordre chronologique"_qs},
        {u"Mets à trier ce qui traîne"_qs, u"Sors les vieux fichiers que je n'ouvre plus"_qs,
         u"Mets de côté ce que je n'ai pas ouvert depuis un mois"_qs},
        {u"Regroupe par sujet"_qs, u"Rassemble les fichiers qui parlent de la même chose"_qs},
        {u"Range dans mes dossiers"_qs, u"Mets chaque fichier là où je les range toujours"_qs,
         u"Classe comme je le fais d'habitude"_qs},
        {u"Vire les doublons"_qs, u"Supprime les fichiers en double"_qs,
         u"Enlève les copies identiques"_qs},
        {u"Fais le ménage"_qs, u"Jette les installeurs et les fichiers inutiles"_qs,
         u"Supprime ce qui ne sert plus"_qs},
        {u"Renomme d'après le contenu"_qs, u"Donne un vrai nom aux captures d'écran"_qs,
         u"Change le nom des fichiers selon ce qu'ils contiennent"_qs},
        {u"Convertis les photos en JPG"_qs, u"Compresse les vidéos"_qs,
         u"Transforme les HEIC en JPG"_qs},
    }};
    return table;
}

const QHash<QString, PerAction>& languageTable()
{
    static const QHash<QString, PerAction> table{
        {u"en"_qs, {{
            {u"Sort by category"_qs, u"Sort by file type"_qs, u"Put each kind of file in its own folder"_qs},
            {u"Sort by month"_qs, u"Organize files by when they arrived"_qs},
            {u"Set aside what's lying around"_qs, u"Move old files I no longer open"_qs},
            {u"Group by topic"_qs},
            {u"Put them in my folders"_qs, u"Sort the way I usually do"_qs},
            {u"Remove the duplicates"_qs, u"Delete identical copies"_qs},
            {u"Clean up"_qs, u"Throw away installers and useless files"_qs},
            {u"Rename from the content"_qs, u"Give screenshots a real name"_qs},
            {u"Convert the photos to JPG"_qs, u"Compress the videos"_qs},
        }}},
        {u"de"_qs, {{
            {u"Nach Kategorie sortieren"_qs, u"Nach Dateityp sortieren"_qs},
            {u"Nach Monat sortieren"_qs},
            {u"Alte Dateien aussortieren"_qs},
            {u"Nach Thema gruppieren"_qs},
            {u"In meine Ordner einsortieren"_qs},
            {u"Doppelte Dateien entfernen"_qs},
            {u"Aufräumen und Installer löschen"_qs},
            {u"Nach Inhalt umbenennen"_qs},
            {u"Fotos in JPG umwandeln"_qs},
        }}},
        {u"es"_qs, {{
            {u"Ordenar por categoría"_qs, u"Ordenar por tipo de archivo"_qs},
            {u"Ordenar por mes"_qs},
            {u"Apartar los archivos viejos"_qs},
            {u"Agrupar por tema"_qs},
            {u"Guardar en mis carpetas"_qs},
            {u"Eliminar los duplicados"_qs},
            {u"Hacer limpieza"_qs},
            {u"Renombrar según el contenido"_qs},
            {u"Convertir las fotos a JPG"_qs},
        }}},
        {u"it"_qs, {{
            {u"Ordina per categoria"_qs, u"Ordina per tipo di file"_qs},
            {u"Ordina per mese"_qs},
            {u"Metti da parte i file vecchi"_qs},
            {u"Raggruppa per argomento"_qs},
            {u"Metti nelle mie cartelle"_qs},
            {u"Elimina i duplicati"_qs},
            {u"Fai pulizia"_qs},
            {u"Rinomina in base al contenuto"_qs},
            {u"Converti le foto in JPG"_qs},
        }}},
        {u"pt"_qs, {{
            {u"Organizar por categoria"_qs, u"Organizar por tipo de arquivo"_qs},
            {u"Organizar por mês"_qs},
            {u"Separar os arquivos antigos"_qs},
            {u"Agrupar por assunto"_qs},
            {u"Guardar nas minhas pastas"_qs},
            {u"Remover os duplicados"_qs},
            {u"Fazer uma limpeza"_qs},
            {u"Renomear pelo conteúdo"_qs},
            {u"Converter as fotos para JPG"_qs},
        }}},
        {u"ja"_qs, {{
            {u"カテゴリ別に整理"_qs, u"ファイルの種類で整理"_qs},
            {u"月ごとに整理"_qs},
            {u"古いファイルを片付ける"_qs},
            {u"テーマでまとめる"_qs},
            {u"いつものフォルダに入れる"_qs},
            {u"重複を削除"_qs},
            {u"掃除する"_qs},
            {u"内容で名前を変更"_qs},
            {u"写真をJPGに変換"_qs},
        }}},
    };
    return table;
}
// clang-format on

std::size_t slot(PetalAction action)
{
    return static_cast<std::size_t>(action);
}

} // namespace

const QStringList& CommandPhrases::keywords(PetalAction action)
{
    return keywordTable()[slot(action)];
}

const QStringList& CommandPhrases::frenchExamples(PetalAction action)
{
    return frenchTable()[slot(action)];
}

const QStringList& CommandPhrases::examples(const QString& languageCode, PetalAction action)
{
    static const QStringList none;
    const auto found = languageTable().constFind(languageCode);
    return found == languageTable().cend() ? none : (*found)[slot(action)];
}

QString CommandPhrases::displayPhrase(PetalAction action)
{
    return QCoreApplication::translate("CommandMatcher", displayPhrases[slot(action)]);
}

} // namespace quorvane
