#include "FileText.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringDecoder>

namespace quorvane {

QString plainFileText(const QString& path, int limit)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return {};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (!type.inherits(QStringLiteral("text/plain")))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Four bytes at most per character; what lies beyond cannot reach the limit.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(file.read(qint64(limit) * 4));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.truncate(limit);
    return text.trimmed();
}

} // namespace quorvane
