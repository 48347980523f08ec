#include "HeldDecoder.h"

#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <thread>

namespace quorvane::test {

std::optional<HeldDecoder> HeldDecoder::hold(const QString& file, std::chrono::milliseconds limit)
{
    return hold(QStringList{file}, 0, limit);
}

std::optional<HeldDecoder> HeldDecoder::hold(const QStringList& files, qint64 ancestor,
                                             std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    do {
        for (const ChildProcess& decoder :
             ChildProcess::descendantsNamed("quorvane-decode-pictures", ancestor)) {
            for (const QString& file : files) {
                if (!ChildProcess::holdsOpen(decoder.pid, file))
                    continue;
                std::optional<HeldProcess> held = HeldProcess::hold(decoder.pid);
                // Still holding the file once stopped: its answer is not made. Otherwise it goes on.
                if (held && ChildProcess::holdsOpen(decoder.pid, file))
                    return HeldDecoder(std::move(*held), file);
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (!deadline.hasExpired());
    return std::nullopt;
}

} // namespace quorvane::test
