#include "core/search/SearchRequest.h"

#include "core/TextRules.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <charconv>
#include <limits>

namespace quorvane {

namespace {

QRegularExpression pattern(const char* text)
{
    // \d and \b in the Unicode sense: full-width digits are digits, accented letters are letters.
    return QRegularExpression(QString::fromUtf8(text), QRegularExpression::UseUnicodePropertiesOption);
}

// The digits of a captured number as ASCII, a decimal comma read as a point.
QByteArray asciiNumber(QStringView captured)
{
    QByteArray ascii;
    ascii.reserve(captured.size());
    for (const QChar c : captured) {
        const int digit = c.digitValue();
        if (digit >= 0)
            ascii.append(char('0' + digit));
        else if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            ascii.append('.');
        else
            return {};
    }
    return ascii;
}

// A size in digits: thousands grouped by a space, a no-break space, a comma or a point (« 1 000 »,
// "1,000", « 1.000 », a leading group of one to three digits not starting with 0), with or without
// a decimal part, or plain digits with a decimal comma or point (full-width ones too).
constexpr char sizeNumberPattern[] =
    "((?!0)\\d{1,3}(?:[ \u00a0\u202f.,\uff0c\uff0e]\\d{3})+(?!\\d)(?:[.,\uff0c\uff0e]\\d{1,2}(?!\\d))?|"
    "\\d+(?:[.,\uff0c\uff0e]\\d+)?)";

QRegularExpression sizePattern(const char* before, const char* after)
{
    return pattern((QByteArray(before) + sizeNumberPattern + after).constData());
}

// Capture 1 of a size pattern as a decimal number; 0 when it cannot be read, the largest finite
// number when it is too large for a double. A separator followed by three digits is a thousands
// separator, unless it is the only one and the first group starts with 0 ("0,125"); the last one
// followed by any other number of digits is the decimal point.
double sizeNumber(QStringView captured)
{
    QList<QByteArray> groups{QByteArray()};
    for (const QChar c : captured) {
        const int digit = c.digitValue();
        if (digit >= 0)
            groups.last().append(char('0' + digit));
        else
            groups.append(QByteArray());
    }
    QByteArray ascii;
    const bool grouped = !groups.first().startsWith('0') && groups.first().size() <= 3;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const bool last = i == groups.size() - 1;
        if (i > 0 && (!grouped || (last && groups.at(i).size() != 3)))
            ascii.append('.');
        ascii.append(groups.at(i));
    }
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<double>::max();
    if (error != std::errc() || end != ascii.constData() + ascii.size())
        return 0;
    return value;
}

// Capture 1 of an age pattern: a count in digits, else 1 (a word such as "un", or a number too
// large for 64 bits).
qint64 ageCount(QStringView captured)
{
    const QByteArray ascii = asciiNumber(captured);
    qint64 value = 0;
    const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    if (ascii.isEmpty() || error != std::errc() || end != ascii.constData() + ascii.size())
        return 1;
    return value;
}

// The first match of the pattern in the text, if any; the matched stretch becomes one space.
bool consume(const QRegularExpression& expression, QString& text, QRegularExpressionMatch* match)
{
    *match = expression.match(text);
    if (!match->hasMatch())
        return false;
    text.replace(match->capturedStart(0), match->capturedLength(0), QLatin1Char(' '));
    return true;
}

QSet<QString> foldedSet(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    for (const char* word : words)
        set.insert(text::folded(QString::fromUtf8(word)));
    return set;
}

bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || c == U'.' || c == U'-';
}

} // namespace

const QList<QRegularExpression>& SearchRequest::sizePatterns()
{
    // A decimal comma or point is part of the number: "plus de 1,5 go", and so are thousands
    // separators: "plus de 1 000 mo".
    static const QList<QRegularExpression> patterns{
        sizePattern("(?:de )?plus (?:de |d')?", " ?(ko|mo|go)\\b"),
        sizePattern("(?:larger than|bigger than|more than|over) ", " ?(kb|mb|gb)\\b"),
        sizePattern("(?:großer als|grosser als|mehr als|uber) ", " ?(kb|mb|gb)\\b"),
        sizePattern("(?:de )?(?:mas de|mayor(?:es)? (?:de|que)) ", " ?(kb|mb|gb)\\b"),
        sizePattern("(?:piu di|oltre|maggiore di) ", " ?(kb|mb|gb)\\b"),
        sizePattern("(?:de )?(?:mais de|maior(?:es)? (?:de|que)) ", " ?(kb|mb|gb)\\b"),
        sizePattern("", " ?(kb|mb|gb)以上"),
    };
    return patterns;
}

const QList<QRegularExpression>& SearchRequest::agePatterns()
{
    static const QList<QRegularExpression> patterns{
        pattern(
            "(?:de |qui ont |vieux de |vieilles de )?(?:plus (?:de |d')|plus vieu(?:x|lles) que |de plus de )"
            "(\\d+|un|une) ?(jours?|semaines?|mois|ans?|annees?)\\b"),
        pattern("(?:older than|more than|over) (\\d+|a|an|one) (days?|weeks?|months?|years?)\\b"),
        pattern("(?:alter als|mehr als|uber) (\\d+|ein|eine|einen|einem|einer) "
                "(tage?n?|wochen?|monate?n?|jahre?n?)\\b"),
        pattern("(?:de )?(?:hace mas de|mas de) (\\d+|un|una) (dias?|semanas?|mes(?:es)?|anos?)\\b"),
        pattern("(?:da piu di|piu di|oltre) (\\d+|un|una|uno) (giorn[oi]|settiman[ae]|mes[ei]|ann[oi])\\b"),
        pattern("(?:de )?(?:ha mais de|mais de) (\\d+|um|uma) (dias?|semanas?|mes(?:es)?|anos?)\\b"),
        pattern("(\\d+) ?(日|週間|か月|ヶ月|カ月|年)以上前?"),
    };
    return patterns;
}

const QRegularExpression& SearchRequest::bigPattern()
{
    static const QRegularExpression expression =
        pattern("\\bgros(?:ses)? (?:fichiers?|videos?|images?)?\\b|\\bgros\\b|"
                "\\b(?:big|large|huge|gross|grosse|grossen|grande|grandes|grandi)\\b|大きい");
    return expression;
}

const QRegularExpression& SearchRequest::originPattern()
{
    static const QRegularExpression expression = pattern(
        "(?:telecharge(?:e|s|es)? )?(?:depuis|venus? de|venues? de|venant de|sur|from|von|desde|da|do|de) "
        "([a-z0-9-]+(?:\\.[a-z0-9-]+)+)\\b");
    return expression;
}

const QList<QPair<QString, FileCategory>>& SearchRequest::japaneseCategoryWords()
{
    // Folded like the text they are sought in: "ビデオ" loses its voiced marks there too.
    static const QList<QPair<QString, FileCategory>> rows = [] {
        const QList<QPair<const char*, FileCategory>> table{
            {"スクリーンショット", FileCategory::screenshots},
            {"画像", FileCategory::images},
            {"写真", FileCategory::images},
            {"動画", FileCategory::videos},
            {"ビデオ", FileCategory::videos},
            {"音楽", FileCategory::audio},
            {"音声", FileCategory::audio},
            {"書類", FileCategory::documents},
            {"ドキュメント", FileCategory::documents},
            {"アーカイブ", FileCategory::archives},
            {"インストーラ", FileCategory::installers},
        };
        QList<QPair<QString, FileCategory>> folded;
        for (const auto& [word, category] : table)
            folded.append({text::folded(QString::fromUtf8(word)), category});
        return folded;
    }();
    return rows;
}

const QHash<QString, FileCategory>& SearchRequest::categoryWords()
{
    static const QHash<QString, FileCategory> map = [] {
        const QList<QPair<FileCategory, QStringList>> groups{
            {FileCategory::screenshots,
             {"capture", "captures", "screenshot", "screenshots", "bildschirmfoto", "bildschirmfotos",
              "captura", "capturas", "schermata", "schermate"}},
            {FileCategory::images,
             {"image", "images", "photo", "photos", "picture", "pictures", "bild", "bilder", "foto", "fotos",
              "imagen", "imagenes", "immagine", "immagini", "imagem", "imagens"}},
            {FileCategory::videos,
             {"video", "videos", "film", "films", "movie", "movies", "filme", "pelicula", "peliculas",
              "filmes"}},
            {FileCategory::audio,
             {"audio", "audios", "musique", "musiques", "music", "musik", "musica", "musicas"}},
            {FileCategory::documents,
             {"document", "documents", "dokument", "dokumente", "documento", "documentos", "documenti"}},
            {FileCategory::archives, {"archive", "archives", "archiv", "archivio", "archivi"}},
            {FileCategory::installers,
             {"installeur", "installeurs", "installer", "installers", "instalador", "instaladores"}},
        };
        QHash<QString, FileCategory> words;
        for (const auto& [category, list] : groups)
            for (const QString& word : list)
                words.insert(word, category);
        return words;
    }();
    return map;
}

const QSet<QString>& SearchRequest::stopWords()
{
    static const QSet<QString> set = foldedSet({
        "le",       "la",       "les",      "l",        "un",       "une",      "des",       "de",
        "du",       "d",        "mes",      "mon",      "ma",       "tes",      "ses",       "et",
        "ou",       "a",        "au",       "aux",      "en",       "dans",     "pour",      "avec",
        "qui",      "que",      "sont",     "est",      "tous",     "toutes",   "tout",      "fichier",
        "fichiers", "trouve",   "trouver",  "cherche",  "chercher", "range",    "ranger",    "montre",
        "montrer",  "affiche",  "afficher", "arrives",  "arrivees", "anciens",  "anciennes", "depuis",
        "the",      "an",       "my",       "your",     "all",      "file",     "files",     "find",
        "show",     "search",   "me",       "in",       "of",       "with",     "and",       "or",
        "for",      "to",       "der",      "die",      "das",      "den",      "dem",       "ein",
        "eine",     "mein",     "meine",    "alle",     "datei",    "dateien",  "zeige",     "zeig",
        "suche",    "such",     "finde",    "mit",      "und",      "oder",     "fur",       "im",
        "von",      "el",       "los",      "las",      "mi",       "mis",      "todos",     "todas",
        "archivo",  "archivos", "busca",    "buscar",   "muestra",  "mostrar",  "encuentra", "con",
        "y",        "o",        "del",      "pantalla", "il",       "lo",       "i",         "gli",
        "mio",      "mia",      "miei",     "mie",      "tutti",    "tutte",    "cerca",     "trova",
        "e",        "di",       "da",       "della",    "os",       "as",       "um",        "uma",
        "meu",      "minha",    "meus",     "minhas",   "arquivo",  "arquivos", "procura",   "encontra",
        "com",      "em",       "do",       "tela",     "の",       "を",       "が",        "は",
        "で",       "に",       "と",       "前",
    });
    return set;
}

const QSet<QString>& SearchRequest::developerFolders()
{
    static const QSet<QString> set{QStringLiteral("node_modules"), QStringLiteral("bower_components"),
                                   QStringLiteral("Pods"),         QStringLiteral("Carthage"),
                                   QStringLiteral("DerivedData"),  QStringLiteral("__pycache__"),
                                   QStringLiteral("site-packages")};
    return set;
}

const QSet<QString>& SearchRequest::packageExtensions()
{
    static const QSet<QString> set{QStringLiteral("app"),
                                   QStringLiteral("appex"),
                                   QStringLiteral("framework"),
                                   QStringLiteral("bundle"),
                                   QStringLiteral("plugin"),
                                   QStringLiteral("kext"),
                                   QStringLiteral("xcodeproj"),
                                   QStringLiteral("xcworkspace"),
                                   QStringLiteral("xcassets"),
                                   QStringLiteral("photoslibrary"),
                                   QStringLiteral("musiclibrary"),
                                   QStringLiteral("tvlibrary"),
                                   QStringLiteral("photoslibrarymigration")};
    return set;
}

qint64 SearchRequest::daysPerUnit(const QString& unit)
{
    const auto startsWithAny = [&unit](std::initializer_list<const char*> prefixes) {
        for (const char* prefix : prefixes)
            if (unit.startsWith(QLatin1String(prefix)))
                return true;
        return false;
    };
    if (startsWithAny({"jou", "day", "tag", "dia", "gio"}) || unit == QStringLiteral("日"))
        return 1;
    if (startsWithAny({"sem", "wee", "woc", "set"}) || unit.startsWith(QStringLiteral("週")))
        return 7;
    if (startsWithAny({"moi", "mon", "mes"}) || unit.endsWith(QStringLiteral("月")))
        return 30;
    return 365;
}

QStringList SearchRequest::wordsIn(const QString& text)
{
    QStringList words;
    QString word;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        qsizetype length = 0;
        // A user-perceived character counts as what its first code point is.
        if (isWordCharacter(text::codePointAt(text, start, &length))) {
            word.append(QStringView(text).mid(start, end - start));
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
        start = end;
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

SearchRequest SearchRequest::parse(const QString& phrase)
{
    QString text = text::folded(phrase);
    text.replace(QChar(0x2019), QLatin1Char('\''));
    text = QLatin1Char(' ') + text + QLatin1Char(' ');

    SearchRequest request;
    FileFilter& filter = request.filter;
    QRegularExpressionMatch match;

    bool sized = false;
    for (const QRegularExpression& expression : sizePatterns()) {
        if (!consume(expression, text, &match))
            continue;
        double megabytes = sizeNumber(match.capturedView(1));
        const QStringView unit = match.capturedView(2);
        if (unit.startsWith(QLatin1Char('g')))
            megabytes *= 1000;
        else if (unit.startsWith(QLatin1Char('k')))
            megabytes /= 1000;
        filter.largerThanMegabytes = megabytes;
        sized = true;
        break;
    }
    if (!sized && consume(bigPattern(), text, &match))
        filter.largerThanMegabytes = 100;

    for (const QRegularExpression& expression : agePatterns()) {
        if (!consume(expression, text, &match))
            continue;
        const qint64 count = ageCount(match.capturedView(1));
        qint64 days = 0;
        // A count too large for the days saturates: such a file cannot exist anyway.
        if (__builtin_mul_overflow(count, daysPerUnit(match.captured(2)), &days))
            days = std::numeric_limits<qint64>::max();
        filter.olderThanDays = days;
        break;
    }

    if (consume(originPattern(), text, &match))
        filter.origin = match.captured(1);

    for (const auto& [word, category] : japaneseCategoryWords()) {
        if (text.contains(word)) {
            filter.categories.insert(category);
            text.replace(word, QStringLiteral(" "));
        }
    }

    const QHash<QString, FileCategory>& categories = categoryWords();
    const QSet<QString>& stops = stopWords();
    for (const QString& word : wordsIn(text)) {
        if (const auto found = categories.constFind(word); found != categories.cend())
            filter.categories.insert(*found);
        else if (!stops.contains(word))
            request.words.append(word);
    }
    return request;
}

bool SearchRequest::isEmpty() const
{
    return words.isEmpty() && filter.isEmpty();
}

bool SearchRequest::isHiddenFromSearch(const QString& path)
{
    QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.isEmpty())
        return false;
    if (components.last().startsWith(QLatin1Char('.')))
        return true;
    components.removeLast();
    return std::any_of(components.cbegin(), components.cend(),
                       [](const QString& component) { return isSkippedFolder(component); });
}

bool SearchRequest::isSkippedFolder(QStringView name)
{
    if (name.startsWith(QLatin1Char('.')) || developerFolders().contains(name.toString()))
        return true;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && packageExtensions().contains(name.mid(dot + 1).toString().toLower());
}

} // namespace quorvane
