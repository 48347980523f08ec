#include "platform/RecentlyUsed.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <atomic>
#include <sys/stat.h>

namespace quorvane::platform {

namespace {

std::atomic<const RecentlyUsed*> installedStore{nullptr};

const QLatin1String bookmarkNamespace("http://www.freedesktop.org/standards/desktop-bookmarks");

// A local path from a file URI ("file:///home/a/R%C3%A9sum%C3%A9.pdf"), none for another scheme, a
// remote host or bytes that are not UTF-8 (such a name never enters a plan).
std::optional<QString> localPath(QStringView href)
{
    static const QLatin1String scheme("file://");
    if (!href.startsWith(scheme, Qt::CaseInsensitive))
        return std::nullopt;
    QStringView rest = href.mid(scheme.size());
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    const QStringView host = rest.left(slash);
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    rest = rest.mid(slash);
    const qsizetype end = rest.indexOf(u'#');
    if (end >= 0)
        rest = rest.left(end);
    const QByteArray bytes = QByteArray::fromPercentEncoding(rest.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder.decode(bytes);
    if (decoder.hasError() || path.contains(QChar(0)))
        return std::nullopt;
    return path.normalized(QString::NormalizationForm_C);
}

std::optional<QDateTime> isoDate(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    QDateTime date = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    // GLib writes an unset date as the second before the epoch.
    if (!date.isValid() || date.toMSecsSinceEpoch() <= 0)
        return std::nullopt;
    return date.toUTC();
}

std::optional<QDateTime> epochSeconds(QStringView text)
{
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    if (!ok || seconds <= 0)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

void keepLatest(std::optional<QDateTime>& latest, const std::optional<QDateTime>& candidate)
{
    if (candidate && (!latest || *candidate > *latest))
        latest = candidate;
}

} // namespace

const RecentlyUsed& RecentlyUsed::current()
{
    if (const RecentlyUsed* store = installedStore.load())
        return *store;
    static const XbelRecentlyUsed user;
    return user;
}

void RecentlyUsed::install(const RecentlyUsed* store)
{
    installedStore.store(store);
}

QString XbelRecentlyUsed::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/recently-used.xbel");
}

XbelRecentlyUsed::XbelRecentlyUsed(QString file)
    : m_file(std::move(file))
{
}

std::optional<QDateTime> XbelRecentlyUsed::lastUsedDate(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    const Contents& contents = refreshed();
    const auto it = contents.lastUsed.constFind(path.normalized(QString::NormalizationForm_C));
    if (it == contents.lastUsed.constEnd())
        return std::nullopt;
    return *it;
}

XbelRecentlyUsed::State XbelRecentlyUsed::state() const
{
    QMutexLocker lock(&m_mutex);
    return refreshed().state;
}

const XbelRecentlyUsed::Contents& XbelRecentlyUsed::refreshed() const
{
    Signature signature;
    struct stat st = {};
    if (::stat(QFile::encodeName(m_file).constData(), &st) == 0) {
        signature.exists = true;
        signature.size = st.st_size;
        signature.modifiedNanoseconds = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        signature.changedNanoseconds = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        signature.inode = st.st_ino;
        signature.device = st.st_dev;
    }
    if (m_signature && *m_signature == signature)
        return m_contents;
    m_signature = signature;
    m_contents = Contents{};
    if (!signature.exists) {
        m_contents.state = State::absent;
        return m_contents;
    }
    const RegularFile opened = RegularFile::open(m_file);
    QFile file;
    if (!opened.isOpen() || !file.open(opened.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        m_contents.state = State::unreadable;
        return m_contents;
    }
    m_contents = parse(file);
    if (file.error() != QFileDevice::NoError)
        m_contents = Contents{State::unreadable, {}};
    return m_contents;
}

XbelRecentlyUsed::Contents XbelRecentlyUsed::parse(QIODevice& device)
{
    Contents contents;
    QXmlStreamReader xml(&device);
    std::optional<QString> path; // of the bookmark being read
    std::optional<QDateTime> latest;
    bool sawRoot = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (!sawRoot) {
                sawRoot = true;
                if (xml.name() != QLatin1String("xbel") || !xml.namespaceUri().isEmpty()) {
                    xml.raiseError(QStringLiteral("not a bookmark document"));
                    break;
                }
            } else if (xml.name() == QLatin1String("bookmark") && xml.namespaceUri().isEmpty()) {
                path = localPath(attributes.value(QLatin1String("href")));
                latest.reset();
                keepLatest(latest, isoDate(attributes.value(QLatin1String("modified"))));
                keepLatest(latest, isoDate(attributes.value(QLatin1String("visited"))));
            } else if (path && xml.name() == QLatin1String("application") &&
                       xml.namespaceUri() == bookmarkNamespace) {
                keepLatest(latest, isoDate(attributes.value(QLatin1String("modified"))));
                keepLatest(latest, epochSeconds(attributes.value(QLatin1String("timestamp"))));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("bookmark") &&
                   xml.namespaceUri().isEmpty()) {
            if (path && latest) {
                auto it = contents.lastUsed.find(*path);
                if (it == contents.lastUsed.end())
                    contents.lastUsed.insert(*path, *latest);
                else if (*latest > *it)
                    *it = *latest;
            }
            path.reset();
            latest.reset();
        }
    }
    if (xml.hasError() || !sawRoot)
        return Contents{State::malformed, {}};
    contents.state = State::loaded;
    return contents;
}

} // namespace quorvane::platform
