#include "ZipWriter.h"

#include <QFile>
#include <zlib.h>

namespace quorvane::test {

namespace {

void put16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}
void put32(QByteArray& out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

ZipWriter& ZipWriter::add(Entry entry)
{
    m_entries.append(std::move(entry));
    return *this;
}

ZipWriter& ZipWriter::stored(const QByteArray& name, const QByteArray& content)
{
    Entry entry;
    entry.name = name;
    entry.content = content;
    entry.method = 0;
    return add(entry);
}

ZipWriter& ZipWriter::deflated(const QByteArray& name, const QByteArray& content)
{
    Entry entry;
    entry.name = name;
    entry.content = content;
    return add(entry);
}

QByteArray ZipWriter::rawDeflate(const QByteArray& content, int level)
{
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(content.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    stream.avail_in = uInt(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

quint32 ZipWriter::crc32(const QByteArray& content)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(content.constData()), size_t(content.size())));
}

QByteArray ZipWriter::archive(const QByteArray& comment) const
{
    QByteArray out;
    QByteArray central;
    for (const Entry& entry : m_entries) {
        const QByteArray data = entry.data          ? *entry.data
                                : entry.method == 8 ? rawDeflate(entry.content)
                                                    : entry.content;
        const quint32 crc = entry.crc ? *entry.crc : crc32(entry.content);
        const quint32 offset = quint32(out.size());
        const quint16 flags = entry.encrypted ? 1 : 0;

        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, flags);
        put16(out, entry.method);
        put32(out, 0); // time and date
        put32(out, crc);
        put32(out, quint32(data.size()));
        put32(out, entry.recordedSize.value_or(quint32(entry.content.size())));
        put16(out, quint32(entry.name.size()));
        put16(out, quint32(entry.localExtra.size()));
        out.append(entry.name).append(entry.localExtra).append(data);

        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, flags);
        put16(central, entry.method);
        put32(central, 0);
        put32(central, crc);
        put32(central, quint32(data.size()));
        put32(central, entry.recordedSize.value_or(quint32(entry.content.size())));
        put16(central, quint32(entry.name.size()));
        put16(central, quint32(entry.centralExtra.size()));
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, 0); // external attributes
        put32(central, offset);
        central.append(entry.name).append(entry.centralExtra);
    }
    const quint32 centralOffset = quint32(out.size());
    out.append(central);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(m_entries.size()));
    put16(out, quint32(m_entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, quint32(comment.size()));
    out.append(comment);
    return out;
}

QString ZipWriter::write(const QString& path, const QByteArray& comment) const
{
    QFile file(path);
    const QByteArray bytes = archive(comment);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write archive %s", qPrintable(path));
    return path;
}

} // namespace quorvane::test
