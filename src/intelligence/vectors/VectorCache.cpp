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
#include <bit>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <span>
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

// How much of the database file lookups read through a memory mapping: enough for a few hundred
// thousand vectors of 768 floats; the rest is read as usual.
constexpr std::int64_t mappedBytes = std::int64_t(1) << 30;

// Seconds from 1970-01-01 to 2001-01-01, UTC: modification times are kept from the latter.
constexpr double referenceDate = 978'307'200;

// What a stored vector stays valid for: the file's size in bytes and its modification time.
struct Stamp
{
    qint64 size;
    double modified;

    bool operator==(const Stamp&) const = default;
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

// The bytes a vector is stored as: its floats themselves on a little-endian machine, else swapped
// into `buffer`.
std::span<const char> blobOf(std::span<const float> vector, std::vector<char>& buffer)
{
    if constexpr (std::endian::native == std::endian::little) {
        return {reinterpret_cast<const char*>(vector.data()), vector.size() * 4};
    } else {
        buffer.resize(vector.size() * 4);
        for (size_t i = 0; i < vector.size(); ++i) {
            quint32 bits;
            std::memcpy(&bits, &vector[i], 4);
            qToLittleEndian(bits, buffer.data() + 4 * i);
        }
        return buffer;
    }
}

// Decodes a stored vector into row `row`: as many whole floats as the blob holds.
void decode(const SQLite::Column& column, VectorMatrix& matrix, size_t row)
{
    const auto* bytes = static_cast<const char*>(column.getBlob());
    const size_t count = size_t(column.getBytes()) / 4;
    float* target = matrix.fill(row, count);
    if constexpr (std::endian::native == std::endian::little) {
        if (count > 0)
            std::memcpy(target, bytes, count * 4);
    } else {
        for (size_t i = 0; i < count; ++i) {
            const quint32 bits = qFromLittleEndian<quint32>(bytes + 4 * i);
            std::memcpy(target + i, &bits, 4);
        }
    }
}

// Keeps, in one transaction, the vectors of an answer for the missing files from `first` on,
// except those embedded by name alone and those of files without a stamp (gone).
void store(SQLite::Database& database, std::mutex& mutex, const QList<Path>& missing,
           const std::vector<size_t>& positions, const std::vector<std::optional<Stamp>>& fileStamps,
           size_t first, const FileVectors& answer, const std::string& modelText, const VectorMatrix& result)
{
    std::lock_guard guard(mutex);
    try {
        SQLite::Transaction writing(database, SQLite::TransactionBehavior::IMMEDIATE);
        SQLite::Statement store(database,
                                "INSERT OR REPLACE INTO vector (path, size, modified, model, vector)\n"
                                "VALUES (?, ?, ?, ?, ?)");
        std::vector<char> buffer;
        for (size_t k = 0; k < size_t(answer.vectors.size()); ++k) {
            const size_t position = positions[first + k];
            const std::optional<Stamp>& stamp = fileStamps[position];
            if (answer.nameOnly.contains(int(k)) || !stamp)
                continue; // a vector of the name alone is computed again next time
            const std::span<const char> bytes = blobOf(result[position], buffer);
            store.reset();
            store.bind(1, missing.at(qsizetype(first + k)).toStdString());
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
}

} // namespace

VectorCache::VectorCache(const QString& path)
    : m_connection(std::make_unique<Connection>())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_connection->database = schema().open(QFile::encodeName(path).toStdString());
    // Lookups read the pages straight from the file's mapping instead of a read call for each.
    m_connection->database->exec("PRAGMA mmap_size = " + std::to_string(mappedBytes));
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

VectorMatrix VectorCache::vectors(const QList<Path>& files, const QString& model, const Embed& embed)
{
    if (files.isEmpty())
        return {};
    const size_t count = size_t(files.size());
    // The files' stamps are read on other threads while this one looks the rows up by path; a row
    // answers only when its stamp is the file's.
    auto readingStamps = std::async(std::launch::async, [&files] { return stamps(files); });
    const std::string modelText = model.toStdString();

    VectorMatrix result(count);
    std::vector<std::optional<Stamp>> storedStamps(count);
    {
        std::lock_guard guard(m_connection->mutex);
        try {
            SQLite::Transaction reading(*m_connection->database, SQLite::TransactionBehavior::DEFERRED);
            SQLite::Statement lookup(
                *m_connection->database,
                "SELECT size, modified, vector FROM vector WHERE path = ? AND model = ?");
            lookup.bindNoCopy(2, modelText);
            bool reserved = false;
            for (size_t i = 0; i < count; ++i) {
                lookup.reset();
                lookup.bind(1, files.at(qsizetype(i)).toStdString());
                if (!lookup.executeStep())
                    continue;
                storedStamps[i] = Stamp{lookup.getColumn(0).getInt64(), lookup.getColumn(1).getDouble()};
                decode(lookup.getColumn(2), result, i);
                if (!reserved) { // the model gives every file a vector of the same length
                    result.reserve(result[i].size() * count);
                    reserved = true;
                }
            }
            reading.commit();
        } catch (const SQLite::Exception&) {
            std::fill(storedStamps.begin(), storedStamps.end(), std::nullopt);
            result = VectorMatrix(count);
        }
    }
    const std::vector<std::optional<Stamp>> fileStamps = readingStamps.get();
    std::vector<bool> hit(count, false);
    for (size_t i = 0; i < count; ++i)
        hit[i] = fileStamps[i] && storedStamps[i] && *fileStamps[i] == *storedStamps[i];

    QList<Path> missing;
    std::vector<size_t> positions;
    for (size_t i = 0; i < count; ++i)
        if (!hit[i]) {
            missing.append(files.at(qsizetype(i)));
            positions.push_back(i);
        }
    if (missing.isEmpty())
        return result;

    // Sets the answer's vectors at their positions (`first` onwards) and keeps them.
    const auto take = [&](const FileVectors& answer, size_t first) {
        if (answer.vectors.size() + qsizetype(first) > missing.size())
            throw AssistantClient::Failure::unavailable();
        for (qsizetype k = 0; k < answer.vectors.size(); ++k) {
            const QList<float>& vector = answer.vectors.at(k);
            result.set(positions[first + size_t(k)],
                       std::span<const float>(vector.constData(), size_t(vector.size())));
        }
        store(*m_connection->database, m_connection->mutex, missing, positions, fileStamps, first, answer,
              modelText, result);
    };
    try {
        const FileVectors answer = embed(missing);
        if (answer.vectors.size() != missing.size())
            throw AssistantClient::Failure::unavailable();
        take(answer, 0);
    } catch (const AssistantClient::Failure& failure) {
        // An error the service answered (a model it cannot load, a processor it cannot run on)
        // would come again for each file.
        using Kind = AssistantClient::Failure::Kind;
        if (missing.size() == 1 || failure.kind() == Kind::failed ||
            failure.kind() == Kind::unsupportedProcessor)
            throw;
        // The batch failed (a time limit, the service gone): the files go one at a time, each kept
        // as soon as it comes, so that what was done survives the file that fails, and a later call
        // goes on from there.
        for (size_t k = 0; k < positions.size(); ++k) {
            const FileVectors answer = embed({missing.at(qsizetype(k))});
            if (answer.vectors.size() != 1)
                throw AssistantClient::Failure::unavailable();
            take(answer, k);
        }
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
