#include "FakeFileStatusReader.h"

namespace quorvane::test {

std::optional<platform::FileStatus> FakeFileStatusReader::status(const QString& path) const
{
    if (const auto it = replaced.constFind(path); it != replaced.constEnd())
        return *it;
    auto st = m_real.status(path);
    if (!st)
        return st;
    if (locked.contains(path))
        st->locked = true;
    if (dataless.contains(path))
        st->dataless = true;
    if (const auto it = birthSeconds.constFind(path); it != birthSeconds.constEnd()) {
        st->birthSeconds = *it;
        st->birthNanoseconds = 0;
    }
    return st;
}

} // namespace quorvane::test
