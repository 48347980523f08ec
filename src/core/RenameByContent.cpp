#include "core/RenameByContent.h"

#include "core/Paths.h"
#include "core/ProposalBuilder.h"
#include "core/TextRules.h"
#include "platform/TypeRegistry.h"

#include <QSet>

namespace quorvane {

namespace {

// The ends of a name lose white space, quotation marks, backticks, stars and full stops.
bool isTrimmed(char32_t c)
{
    switch (c) {
    case U'"':
    case U'\'':
    case U'\u00AB':
    case U'\u00BB':
    case U'\u201C':
    case U'\u201D':
    case U'\u2018':
    case U'\u2019':
    case U'`':
    case U'*':
    case U'.':
        return true;
    default:
        return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
    }
}

// Control and format characters go, but the zero-width joiner holds emoji sequences together and a
// tab stays as the word separator it is (the white space is collapsed afterwards). An unpaired
// surrogate cannot be written to a file name either.
QString withoutControls(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 0;
        const char32_t c = text::codePointAt(text, i, &length);
        const bool lone = QChar::isSurrogate(c);
        if (!lone && (c == 0x200D || c == U'\t' || !text::isControl(c)))
            kept.append(text.constData() + i, length);
        i += length;
    }
    return kept;
}

QString collapsedWhiteSpace(const QString& text)
{
    QStringList pieces;
    QString piece;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 0;
        const char32_t c = text::codePointAt(text, i, &length);
        if (text::isWhiteSpace(c)) {
            if (!piece.isEmpty())
                pieces.append(piece);
            piece.clear();
        } else {
            piece.append(text.constData() + i, length);
        }
        i += length;
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces.join(QLatin1Char(' '));
}

const QSet<QString>& genericWordSet()
{
    static const QSet<QString> set = [] {
        QSet<QString> words;
        for (const QString& word : RenameByContent::genericWords())
            words.insert(text::folded(word));
        // The linking words of GNOME's screenshot names: "Screenshot from …", "Bildschirmfoto vom …",
        // "Captura desde …".
        for (const char* word : {"from", "vom", "desde"})
            words.insert(QString::fromLatin1(word));
        return words;
    }();
    return set;
}

} // namespace

const QStringList& RenameByContent::genericWords()
{
    static const QStringList words = {
        QStringLiteral("capture"),
        QStringLiteral("ecran"),
        QStringLiteral("screenshot"),
        QStringLiteral("screen"),
        QStringLiteral("shot"),
        QStringLiteral("bildschirmfoto"),
        QStringLiteral("img"),
        QStringLiteral("image"),
        QStringLiteral("photo"),
        QStringLiteral("dsc"),
        QStringLiteral("dscn"),
        QStringLiteral("pxl"),
        QStringLiteral("scan"),
        QStringLiteral("scanned"),
        QStringLiteral("numerisation"),
        QStringLiteral("document"),
        QStringLiteral("doc"),
        QStringLiteral("file"),
        QStringLiteral("fichier"),
        QStringLiteral("sans"),
        QStringLiteral("titre"),
        QStringLiteral("untitled"),
        QStringLiteral("download"),
        QStringLiteral("telechargement"),
        QStringLiteral("copie"),
        QStringLiteral("copy"),
        QStringLiteral("enregistrement"),
        QStringLiteral("recording"),
        QStringLiteral("memo"),
        QStringLiteral("vocal"),
        QStringLiteral("video"),
        QStringLiteral("captura"),
        QStringLiteral("pantalla"),
        QStringLiteral("tela"),
        QStringLiteral("ecra"),
        QStringLiteral("istantanea"),
        QStringLiteral("schermo"),
        QStringLiteral("スクリーンショット"),
        QStringLiteral("sin"),
        QStringLiteral("sem"),
        QStringLiteral("senza"),
        QStringLiteral("titulo"),
        QStringLiteral("titolo"),
        QStringLiteral("unbenannt"),
        QStringLiteral("名称未設定"),
        QStringLiteral("aufnahme"),
        QStringLiteral("grabacion"),
        QStringLiteral("gravacao"),
        QStringLiteral("registrazione"),
        QStringLiteral("bild"),
        QStringLiteral("foto"),
    };
    return words;
}

std::optional<QString> RenameByContent::cleanedName(const QString& suggestion)
{
    // 1. The first non-empty line.
    QString name;
    for (const QString& line : text::lines(suggestion)) {
        if (!line.isEmpty()) {
            name = line;
            break;
        }
    }
    // 2, 3. No folder separators; a colon reads as a dash.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char(':'), QStringLiteral(" -"));
    // 4, 5.
    name = text::trimmed(withoutControls(name), isTrimmed);
    // 6. One declared extension goes ("Compte rendu.docx"); an unknown one stays ("Notes.final").
    const QString extension = pathExtension(name);
    if (!extension.isEmpty() && platform::TypeRegistry::declaresDataType(extension))
        name = text::trimmed(name.left(name.size() - extension.size() - 1), isTrimmed);
    // 7.
    name = collapsedWhiteSpace(name);
    // 8, 9. The limits, in user-perceived characters and in UTF-8 bytes.
    if (text::characterCount(name) > maximumCharacters)
        name = text::trimmed(text::leftCharacters(name, maximumCharacters), isTrimmed);
    while (name.toUtf8().size() > maximumBytes)
        name = text::droppingLastCharacter(name);
    // 10.
    name = text::trimmed(name, isTrimmed);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

Proposal RenameByContent::propose(const QList<Path>& files, const QHash<Path, QString>& names)
{
    ProposalBuilder builder(files);
    for (const Path& file : files) {
        if (!builder.admit(file))
            continue;
        const auto suggestion = names.constFind(file);
        const std::optional<QString> cleaned =
            suggestion == names.constEnd() ? std::nullopt : cleanedName(*suggestion);
        if (!cleaned) {
            builder.skip(file, SkippedFile::Reason::Kind::noText);
            continue;
        }
        const QString present = lastComponent(file);
        if (comparisonKey(*cleaned) == comparisonKey(deletingPathExtension(present))) {
            builder.skip(file, SkippedFile::Reason::Kind::alreadyInPlace);
            continue;
        }
        const QString extension = pathExtension(present);
        const QString newName =
            extension.isEmpty() ? *cleaned : fittingName(*cleaned, QLatin1Char('.') + extension);
        builder.add(FileOperation::rename(file, appendingComponent(parentPath(file), newName)));
    }
    return builder.finish();
}

bool RenameByContent::hasGenericName(const Path& file)
{
    const QString base = deletingPathExtension(lastComponent(file));
    const QSet<QString>& generic = genericWordSet();
    for (const QString& word : text::letterRuns(text::folded(base))) {
        if (text::characterCount(word) <= 2)
            continue;
        if (!generic.contains(word))
            return false;
    }
    return true;
}

} // namespace quorvane
