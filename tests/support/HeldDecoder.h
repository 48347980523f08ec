#pragma once

#include "HeldProcess.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <optional>

namespace quorvane::test {

// A decoder process (quorvane-decode-pictures) that descends from this process (or from a service
// it started), held where it is once it is seen at work on a file: stopped (SIGSTOP) while it holds
// that file open. A decoder holds the file of a request from the moment it receives it until its
// answer is made, and lets it go before it sends the answer: held with the file still open, it has
// not answered, and answers nothing until it is let go. Whatever the machine's speed, the work it
// was given is still under way when the test acts.
class HeldDecoder
{
public:
    // Waits up to `limit` for a decoder holding `file`, and holds it. None when no decoder was seen
    // holding the file, or each one seen let it go before it was held (its answer made).
    static std::optional<HeldDecoder> hold(const QString& file,
                                           std::chrono::milliseconds limit = std::chrono::seconds(60));
    // The same for a decoder holding any of the files, among the processes that descend from
    // `ancestor` (a service started detached, whose decoders are no descendants of this process).
    static std::optional<HeldDecoder> hold(const QStringList& files, qint64 ancestor,
                                           std::chrono::milliseconds limit = std::chrono::seconds(60));

    qint64 pid() const { return m_process.pid(); }
    // The file it holds.
    const QString& file() const { return m_file; }
    // Whether the process has ended (reaped, or a zombie its parent has not reaped yet).
    bool isGone() const { return m_process.isGone(); }
    // Lets it go on (it answers), once.
    void release() { m_process.release(); }

private:
    HeldDecoder(HeldProcess process, QString file)
        : m_process(std::move(process))
        , m_file(std::move(file))
    {
    }

    HeldProcess m_process;
    QString m_file;
};

} // namespace quorvane::test
