#include "core/Path.h"

#include <QStringDecoder>

namespace quorvane {

bool isValidUtf8Name(const QByteArray& name)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(name);
    return !decoder.hasError() && !name.contains('\0');
}

} // namespace quorvane
