#include "intelligence/extraction/EpubText.h"

#include "core/NaturalOrder.h"
#include "core/Paths.h"
#include "core/TextRules.h"
#include "execution/spreadsheets/ZipArchive.h"
#include "intelligence/extraction/HtmlText.h"
#include "intelligence/extraction/MarkupPiece.h"

#include <QHash>
#include <QStringDecoder>
#include <cctype>

namespace quorvane {

namespace {

constexpr qint64 partLimit = 2'000'000;
constexpr int chapterLimit = 50;

// The text with its percent escapes decoded; none when an escape is malformed or the bytes it gives
// are not UTF-8.
std::optional<QString> percentDecoded(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = utf8.indexOf('%'); i >= 0; i = utf8.indexOf('%', i + 3)) {
        if (i + 2 >= utf8.size() || !std::isxdigit(uchar(utf8[i + 1])) || !std::isxdigit(uchar(utf8[i + 2])))
            return std::nullopt;
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// The folder of an archive path, as the last "/" leaves it ("" for a name at the root).
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

} // namespace

QStringList packageMetadata(QStringView package)
{
    QStringList texts;
    for (const MarkupPiece& piece : markupPieces(package)) {
        if (piece.name != u"dc:title" && piece.name != u"dc:creator")
            continue;
        const QString text = piece.content.trimmed().toString();
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

QStringList readingOrder(QStringView package)
{
    const QList<MarkupPiece> pieces = markupPieces(package);
    QHash<QStringView, QStringView> manifest;
    for (const MarkupPiece& piece : pieces) {
        if (piece.name != u"item")
            continue;
        const auto id = attributeValue(u"id", piece.tag);
        const auto href = attributeValue(u"href", piece.tag);
        if (id && href)
            manifest.insert(*id, *href);
    }
    QStringList hrefs;
    for (const MarkupPiece& piece : pieces) {
        if (piece.name != u"itemref")
            continue;
        const auto idref = attributeValue(u"idref", piece.tag);
        if (!idref)
            continue;
        const auto found = manifest.constFind(*idref);
        if (found != manifest.constEnd())
            hrefs.append(found->toString());
    }
    return hrefs;
}

QString resolvedPath(const QString& href, const QString& base)
{
    const QString decoded = percentDecoded(href).value_or(href);
    const QStringList beforeFragment = decoded.split(u'#', Qt::SkipEmptyParts);
    const QString path = beforeFragment.isEmpty() ? href : beforeFragment.first();
    QStringList components = base.split(u'/', Qt::SkipEmptyParts);
    for (const QString& component : path.split(u'/', Qt::SkipEmptyParts)) {
        if (component == u"..") {
            if (!components.isEmpty())
                components.removeLast();
        } else if (component != u".") {
            components.append(component);
        }
    }
    return components.join(u'/');
}

QString epubText(const Path& file, qsizetype budget)
{
    const ZipArchive archive = ZipArchive::fromFile(file);
    QHash<QString, const ZipArchive::Entry*> entriesByName;
    entriesByName.reserve(archive.entries().size());
    for (const ZipArchive::Entry& entry : archive.entries()) {
        if (!entriesByName.contains(entry.name)) // the first entry of a name is the one read
            entriesByName.insert(entry.name, &entry);
    }

    QString text;
    QStringList documents;
    for (const ZipArchive::Entry& entry : archive.entries()) {
        if (!entry.name.toLower().endsWith(u".opf"))
            continue;
        const QString package = QString::fromUtf8(archive.contents(entry, partLimit));
        text = packageMetadata(package).join(QStringLiteral(". "));
        const QString base = folderOf(entry.name);
        for (const QString& href : readingOrder(package))
            documents.append(resolvedPath(href, base));
        break;
    }
    if (documents.isEmpty()) {
        QStringList pages;
        for (const ZipArchive::Entry& entry : archive.entries()) {
            const QString extension = pathExtension(lastComponent(entry.name)).toLower();
            if (extension == u"xhtml" || extension == u"html" || extension == u"htm")
                pages.append(entry.name);
        }
        for (const qsizetype index : naturalOrder(pages))
            documents.append(pages.at(index));
        if (documents.isEmpty())
            return text;
    }

    qsizetype count = text::characterCount(text);
    for (qsizetype i = 0; i < documents.size() && i < chapterLimit; ++i) {
        if (count >= budget)
            break;
        const ZipArchive::Entry* entry = entriesByName.value(documents.at(i));
        if (!entry)
            continue;
        const QString chapter = htmlText(QString::fromUtf8(archive.contents(*entry, partLimit)));
        text.append(u'\n');
        text.append(chapter);
        count += 1 + text::characterCount(chapter);
    }
    return text;
}

} // namespace quorvane
