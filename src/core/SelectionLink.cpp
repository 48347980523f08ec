#include "core/SelectionLink.h"

#include <QByteArrayView>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

namespace quorvane {

namespace {

QString prefix()
{
    return QStringLiteral("%1://%2?")
        .arg(QLatin1String(SelectionLink::scheme), QLatin1String(SelectionLink::host));
}

QString item(char name, const QString& value)
{
    return QString(QLatin1Char(name)) + QLatin1Char('=') +
           QString::fromLatin1(QUrl::toPercentEncoding(value, "/"));
}

struct Item
{
    QString name;
    std::optional<QString> value; // none without "="; none too when the bytes are not UTF-8
};

std::optional<QString> decodedUtf8(const QByteArray& encoded)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(QByteArray::fromPercentEncoding(encoded));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

Item parseItem(QByteArrayView text)
{
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return {QString::fromUtf8(QByteArray::fromPercentEncoding(text.toByteArray())), std::nullopt};
    return {decodedUtf8(text.first(equals).toByteArray()).value_or(QString()),
            decodedUtf8(text.sliced(equals + 1).toByteArray())};
}

} // namespace

std::optional<QString> SelectionLink::url(const QStringList& files)
{
    if (files.isEmpty() || files.size() > maximumFileCount)
        return std::nullopt;
    QStringList items;
    items.reserve(files.size());
    for (const QString& file : files)
        items.append(item('f', file));
    return prefix() + items.join(QLatin1Char('&'));
}

QString SelectionLink::urlForFolder(const QString& folder)
{
    return prefix() + item('d', folder);
}

SelectionLink::Parsed SelectionLink::parse(const QString& link)
{
    if (!link.startsWith(prefix()))
        return Rejection::malformed;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return Rejection::malformed;
    if (url.scheme() != QLatin1String(scheme) || url.host() != QLatin1String(host) ||
        !url.userName().isEmpty() || !url.password().isEmpty() || url.port() != -1 || !url.path().isEmpty() ||
        url.hasFragment())
        return Rejection::malformed;

    // The items are read from the query as sent: the decoded text could not tell a "&" inside a
    // value from one between items.
    const QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
    if (query.isEmpty())
        return Rejection::malformed;
    const QList<QByteArray> texts = query.split('&');
    if (texts.size() > maximumFileCount)
        return Rejection::tooManyFiles;

    if (texts.size() == 1) {
        const Item only = parseItem(texts.first());
        if (only.name == QLatin1String("d")) {
            if (!only.value || !isAcceptablePath(*only.value))
                return Rejection::malformed;
            return Target::folder(*only.value);
        }
    }
    QStringList files;
    QSet<QString> taken;
    for (const QByteArray& text : texts) {
        const Item each = parseItem(text);
        if (each.name != QLatin1String("f") || !each.value || !isAcceptablePath(*each.value))
            return Rejection::malformed;
        if (taken.contains(*each.value))
            continue;
        taken.insert(*each.value);
        files.append(*each.value);
    }
    return Target::files(files);
}

bool SelectionLink::isAcceptablePath(const QString& path)
{
    const QByteArray bytes = path.toUtf8();
    if (bytes.isEmpty() || bytes.size() > maximumPathBytes || bytes.front() != '/' || bytes.contains('\0'))
        return false;
    for (const QByteArray& piece : bytes.sliced(1).split('/')) {
        if (piece.isEmpty() || piece == "." || piece == "..")
            return false;
    }
    return true;
}

} // namespace quorvane
