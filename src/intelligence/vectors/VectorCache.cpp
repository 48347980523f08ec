#include "intelligence/vectors/VectorCache.h"

#include "core/TextRules.h"
#include "intelligence/assistant/AssistantClient.h"
#include "platform/FileStatus.h"
#include "platform/database/SchemaMigrations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace quorvane {

struct VectorCache::Connection
{
    std::mutex mutex;
    std::unique_ptr<SQLite::Database> database;
};

namespace {

constexpr std::array<platform::SchemaMigration, 1> migrations{{
    {"v1", "CREATE TABLE vector ("
           " path TEXT PRIMARY KEY,"
           " size INTEGER NOT NULL,"
           " modified DOUBLE NOT NULL,"
           " model TEXT NOT NULL,"
           " vector BLOB NOT NULL)"},
}};

const platform::SchemaMigrations& schema()
{
    static const platform::SchemaMigrations schema(
        migrations, {{"vector", {"path", "size", "modified", "model", "vector"}}});
    return schema;
}

// Seconds from 1970-01-01 to 2001-01-01, UTC: modification times are kept from the latter.
constexpr double referenceDate = 978'307'200;

// What a stored vector stays valid for: the file's size in bytes and its modification time.
struct Stamp
{
    qint64 size;
    double modified;
};

Stamp stampOf(qint64 size, qint64 seconds, qint64 nanoseconds)
{
    return Stamp{size, double(seconds) - referenceDate + double(nanoseconds) / 1e9};
}

// The stamp of each file, in order; none for a file that is not there. A symbolic link is stamped
// by its target, since the embedder reads the target.
std::vector<std::optional<Stamp>> stamps(const QList<Path>& files)
{
    const std::vector<std::optional<platform::FileStatus>> statuses =
        platform::FileStatusReader::current().statuses(files);
    std::vector<std::optional<Stamp>> result(statuses.size());
    for (size_t i = 0; i < statuses.size(); ++i) {
        if (!statuses[i])
            continue;
        const platform::FileStatus& status = *statuses[i];
        if (!status.isSymbolicLink()) {
            result[i] = stampOf(status.size, status.modificationSeconds, status.modificationNanoseconds);
            continue;
        }
        struct ::stat target;
        if (::stat(QFile::encodeName(files.at(qsizetype(i))).constData(), &target) == 0)
            result[i] = stampOf(target.st_size, target.st_mtim.tv_sec, target.st_mtim.tv_nsec);
    }
    return result;
}

std::vector<char> blobOf(const Vector& vector)
{
    std::vector<char> bytes(vector.size() * 4);
    for (size_t i = 0; i < vector.size(); ++i) {
        quint32 bits;
        std::memcpy(&bits, &vector[i], 4);
        qToLittleEndian(bits, bytes.data() + 4 * i);
    }
    return bytes;
}

Vector vectorOf(const SQLite::Column& column)
{
    const auto* bytes = static_cast<const char*>(column.getBlob());
    Vector vector(size_t(column.getBytes()) / 4);
    for (size_t i = 0; i < vector.size(); ++i) {
        const quint32 bits = qFromLittleEndian<quint32>(bytes + 4 * i);
        std::memcpy(&vector[i], &bits, 4);
    }
    return vector;
}

} // namespace

VectorCache::VectorCache(const QString& path)
    : m_connection(std::make_unique<Connection>())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_connection->database = schema().open(QFile::encodeName(path).toStdString());
}

VectorCache::VectorCache()
    : m_connection(std::make_unique<Connection>())
{
    m_connection->database = schema().open(":memory:");
}

VectorCache::~VectorCache() = default;

QString VectorCache::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/vecteurs.sqlite");
}

std::vector<Vector> VectorCache::vectors(const QList<Path>& files, const QString& model, const Embed& embed)
{
    if (files.isEmpty())
        return {};
    const std::vector<std::optional<Stamp>> fileStamps = stamps(files);
    const std::string modelText = model.toStdString();

    std::vector<Vector> result(size_t(files.size()));
    std::vector<bool> hit(size_t(files.size()), false);
    {
        std::lock_guard guard(m_connection->mutex);
        try {
            SQLite::Transaction reading(*m_connection->database, SQLite::TransactionBehavior::DEFERRED);
            SQLite::Statement lookup(*m_connection->database,
                                     "SELECT vector FROM vector\n"
                                     "WHERE path = ? AND size = ? AND modified = ? AND model = ?");
            for (size_t i = 0; i < fileStamps.size(); ++i) {
                if (!fileStamps[i])
                    continue;
                lookup.reset();
                lookup.bind(1, files.at(qsizetype(i)).toStdString());
                lookup.bind(2, std::int64_t(fileStamps[i]->size));
                lookup.bind(3, fileStamps[i]->modified);
                lookup.bindNoCopy(4, modelText);
                if (lookup.executeStep()) {
                    result[i] = vectorOf(lookup.getColumn(0));
                    hit[i] = true;
                }
            }
            reading.commit();
        } catch (const SQLite::Exception&) {
            std::fill(hit.begin(), hit.end(), false);
            std::fill(result.begin(), result.end(), Vector());
        }
    }

    QList<Path> missing;
    std::vector<size_t> positions;
    for (size_t i = 0; i < hit.size(); ++i)
        if (!hit[i]) {
            missing.append(files.at(qsizetype(i)));
            positions.push_back(i);
        }
    if (missing.isEmpty())
        return result;

    const FileVectors answer = embed(missing);
    if (answer.vectors.size() != missing.size())
        throw AssistantClient::Failure::unavailable();
    for (size_t k = 0; k < positions.size(); ++k) {
        const QList<float>& vector = answer.vectors.at(qsizetype(k));
        result[positions[k]] = Vector(vector.begin(), vector.end());
    }

    std::lock_guard guard(m_connection->mutex);
    try {
        SQLite::Transaction writing(*m_connection->database, SQLite::TransactionBehavior::IMMEDIATE);
        SQLite::Statement store(*m_connection->database,
                                "INSERT OR REPLACE INTO vector (path, size, modified, model, vector)\n"
                                "VALUES (?, ?, ?, ?, ?)");
        for (size_t k = 0; k < positions.size(); ++k) {
            const std::optional<Stamp>& stamp = fileStamps[positions[k]];
            if (answer.nameOnly.contains(int(k)) || !stamp)
                continue; // a vector of the name alone is computed again next time
            const std::vector<char> bytes = blobOf(result[positions[k]]);
            store.reset();
            store.bind(1, missing.at(qsizetype(k)).toStdString());
            store.bind(2, std::int64_t(stamp->size));
            store.bind(3, stamp->modified);
            store.bindNoCopy(4, modelText);
            store.bindNoCopy(5, bytes.data(), int(bytes.size()));
            store.exec();
        }
        writing.commit();
    } catch (const SQLite::Exception&) {
        // Not kept: the vectors are computed again next time.
    }
    return result;
}

void VectorCache::prune(const QList<Path>& keeping)
{
    QSet<QString> kept;
    for (const Path& path : keeping)
        kept.insert(text::nfc(path));
    std::lock_guard guard(m_connection->mutex);
    try {
        SQLite::Transaction writing(*m_connection->database, SQLite::TransactionBehavior::IMMEDIATE);
        QStringList removed;
        SQLite::Statement paths(*m_connection->database, "SELECT path FROM vector");
        while (paths.executeStep()) {
            const QString path = QString::fromStdString(paths.getColumn(0).getString());
            if (!kept.contains(text::nfc(path)))
                removed.append(path);
        }
        SQLite::Statement remove(*m_connection->database, "DELETE FROM vector WHERE path = ?");
        for (const QString& path : removed) {
            remove.reset();
            remove.bind(1, path.toStdString());
            remove.exec();
        }
        writing.commit();
    } catch (const SQLite::Exception&) {
        // The rows stay until the next prune.
    }
}

} // namespace quorvane
