/*
 * Answers for a path from its file's size, 0 when missing.
 */
#include "execution/images/DecodingAllowance.h"

#include <QFileInfo>

namespace quorvane {

qint64 DecodingAllowance::forPath(const QString& path)
{
    return forFile(QFileInfo(path).size());
}

} // namespace quorvane
