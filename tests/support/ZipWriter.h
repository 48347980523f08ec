#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace quorvane::test {

// Writes small ZIP archives for the tests, with every field a test may want to get wrong.
class ZipWriter
{
public:
    struct Entry
    {
        QByteArray name;
        QByteArray content;
        quint16 method = 8; // 0 stored, 8 raw DEFLATE; any other is written with the content stored
        bool encrypted = false;
        std::optional<quint32> crc;          // the checksum to record in place of the true one
        std::optional<QByteArray> data;      // the bytes to write in place of the encoded content
        std::optional<quint32> recordedSize; // the uncompressed size to record in place of the true one
        QByteArray localExtra;
        QByteArray centralExtra;
    };

    ZipWriter& add(Entry entry);
    ZipWriter& stored(const QByteArray& name, const QByteArray& content);
    ZipWriter& deflated(const QByteArray& name, const QByteArray& content);

    // The archive: local headers and data, the central directory, the end record and the comment.
    QByteArray archive(const QByteArray& comment = {}) const;
    // Writes the archive to a file; returns the path.
    QString write(const QString& path, const QByteArray& comment = {}) const;

    static QByteArray rawDeflate(const QByteArray& content, int level = 6);
    static quint32 crc32(const QByteArray& content);

private:
    QList<Entry> m_entries;
};

} // namespace quorvane::test
