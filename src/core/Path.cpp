#include "core/Path.h"

#include <QStringDecoder>

namespace quorvane {

bool isValidUtf8Name(const QByteArray& name)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(name);
    return !decoder.hasError() && !name.contains('\0');
}

QString displayedPath(const QByteArray& systemPath)
{
    // Qt's decoder puts U+FFFD in place of each sequence that is not UTF-8, and keeps a byte-order
    // mark at the start, which is part of the name.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(systemPath);
}

} // namespace quorvane
