#include "intelligence/extraction/SizeGate.h"

#include <QFile>
#include <sys/stat.h>

namespace quorvane {

bool isSmallEnoughForExtraction(const Path& file)
{
    struct stat status;
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 && status.st_size < 50'000'001;
}

} // namespace quorvane
