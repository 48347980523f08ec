#include "HeldDecoder.h"

#include "ChildProcess.h"
#include "platform/Channel.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace quorvane::test {

namespace {

constexpr const char* decoderName = "quorvane-decode-pictures";

} // namespace

std::optional<HeldDecoder> HeldDecoder::hold(const QString& file, std::chrono::milliseconds limit)
{
    return hold(QStringList{file}, 0, work, limit);
}

std::optional<HeldDecoder> HeldDecoder::hold(const QStringList& files, qint64 ancestor,
                                             std::chrono::milliseconds spent, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    const qint64 ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const qint64 spentTicks = (qint64(spent.count()) * ticksPerSecond + 999) / 1000;
    // The processor time of each decoder when it was first seen holding one of the files.
    QHash<qint64, qint64> seenAt;
    do {
        for (const ChildProcess& decoder : ChildProcess::descendantsNamed(decoderName, ancestor)) {
            const auto held = std::find_if(files.cbegin(), files.cend(), [&decoder](const QString& file) {
                return ChildProcess::holdsOpen(decoder.pid, file);
            });
            if (decoder.state == 'Z' || decoder.state == 'T' || held == files.cend()) {
                seenAt.remove(decoder.pid);
                continue;
            }
            const qint64 ticks = ChildProcess::processorTicks(decoder.pid);
            const qint64 since = seenAt.value(decoder.pid, -1);
            if (since < 0)
                seenAt.insert(decoder.pid, ticks);
            if (spentTicks > 0 && (since < 0 || ticks - since < spentTicks))
                continue;
            std::optional<HeldProcess> process = HeldProcess::hold(decoder.pid);
            // Still holding the file once stopped: its answer is not made. Otherwise it goes on.
            if (process && ChildProcess::holdsOpen(decoder.pid, *held))
                return HeldDecoder(std::move(*process), *held);
            seenAt.remove(decoder.pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (!deadline.hasExpired());
    return std::nullopt;
}

bool HeldDecoder::hasRequestWaiting() const
{
    const int process = int(::syscall(SYS_pidfd_open, pid_t(pid()), 0u));
    if (process < 0)
        return false;
    const int channel = int(::syscall(SYS_pidfd_getfd, process, platform::Channel::childEnd, 0u));
    ::close(process);
    if (channel < 0)
        return false;
    // A frame is its length (4 bytes, big-endian), then as many bytes; peeked, it stays for the
    // decoder to read.
    int waiting = 0;
    std::array<uchar, 4> length{};
    const bool whole =
        ::ioctl(channel, FIONREAD, &waiting) == 0 && waiting >= int(length.size()) &&
        ::recv(channel, length.data(), length.size(), MSG_PEEK | MSG_DONTWAIT) == ssize_t(length.size()) &&
        qint64(waiting) >= qint64(length.size()) + qFromBigEndian<quint32>(length.data());
    ::close(channel);
    return whole;
}

std::vector<HeldDecoder> HeldDecoder::holdIdle()
{
    std::vector<HeldDecoder> held;
    for (const ChildProcess& decoder : ChildProcess::descendantsNamed(decoderName)) {
        if (std::optional<HeldProcess> process = HeldProcess::hold(decoder.pid))
            held.push_back(HeldDecoder(std::move(*process), QString()));
    }
    return held;
}

} // namespace quorvane::test
