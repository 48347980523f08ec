#include "execution/images/DecoderProcess.h"

#include "execution/images/PictureReply.h"
#include "execution/images/ReceivedPixels.h"
#include "platform/PluginLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace quorvane {

DecoderProcess::DecoderProcess(qint64 allowance)
    : m_allowance(allowance)
{
}

QString DecoderProcess::program()
{
    for (const QString& folder : platform::PluginLibrary::folders()) {
        const QFileInfo candidate(folder + u'/' + QLatin1String(programName));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return {};
}

bool DecoderProcess::isReusable() const
{
    return m_process.isRunning() && !m_retiring && !m_process.isGone();
}

bool DecoderProcess::start(const std::stop_token& stop)
{
    if (m_process.isRunning())
        return true;
    const QString path = program();
    if (path.isEmpty()) {
        m_startFailure = QStringLiteral("%1 is in none of the folders %2")
                             .arg(QLatin1String(programName), platform::PluginLibrary::folders().join(u", "));
        return false;
    }
    const QByteArray program = QFile::encodeName(path);
    // In an instrumented build, an allocation the limit refuses fails as it does in a plain build
    // (null, std::bad_alloc) instead of aborting the decoder with a report, and the decoder's end is
    // not a leak check.
    // The decoders' threads are the decoder's to bound (DecoderThreads), whatever this process's
    // environment says of them.
    QList<QByteArray> environment;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray variable(*entry);
        if (!variable.startsWith("ASAN_OPTIONS=") && !variable.startsWith("OMP_") &&
            !variable.startsWith("GOMP_") && !variable.startsWith("OPJ_NUM_THREADS="))
            environment.append(variable);
    }
#if defined(__SANITIZE_ADDRESS__)
    environment.append("ASAN_OPTIONS=" + qgetenv("ASAN_OPTIONS") +
                       ":allocator_may_return_null=1:detect_leaks=0:abort_on_error=0:quarantine_size_mb=8");
#else
    if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
        environment.append("ASAN_OPTIONS=" + qgetenv("ASAN_OPTIONS"));
#endif
    m_retiring = false;
    const auto started = m_process.start(program, {program, "--allowance", QByteArray::number(m_allowance)},
                                         environment, startLimit, stop);
    if (started == platform::ChildProcess::Start::ready)
        return true;
    if (started != platform::ChildProcess::Start::stopped)
        m_startFailure = m_process.failure();
    return false;
}

PictureAnswer DecoderProcess::ask(int file, const PictureRequest& request, const std::stop_token& stop)
{
    PictureAnswer answer;
    const auto ended = [this, &answer](PictureAnswer::Failure failure) {
        m_process.end();
        answer.failure = failure;
        answer.picture.reset();
        return answer;
    };
    if (stop.stop_requested()) {
        answer.failure = PictureAnswer::Failure::stopped;
        return answer;
    }
    if (!start(stop)) {
        answer.failure =
            stop.stop_requested() ? PictureAnswer::Failure::stopped : PictureAnswer::Failure::noDecoder;
        return answer;
    }
    const platform::Channel channel = m_process.channel();
    // No wait on the process ends only when it does: a declared size is cheap, and what no stop can
    // end has a deadline of its own.
    QDeadlineTimer deadline(QDeadlineTimer::Forever);
    if (request.kind == PictureRequest::Kind::declare)
        deadline.setRemainingTime(declareLimit);
    else if (!stop.stop_possible())
        deadline.setRemainingTime(unstoppableLimit);
    QByteArray message;
    platform::FileDescriptor memory;
    auto exchange = channel.send(request.toMessage(), file, deadline, stop);
    if (exchange == platform::Channel::Exchange::done)
        exchange = channel.receive(message, PictureReply::messageLimit, &memory, deadline, stop);
    switch (exchange) {
    case platform::Channel::Exchange::done:
        break;
    case platform::Channel::Exchange::stopped:
        return ended(PictureAnswer::Failure::stopped);
    case platform::Channel::Exchange::timedOut:
        return ended(PictureAnswer::Failure::timedOut);
    case platform::Channel::Exchange::ended:
        return ended(PictureAnswer::Failure::decoderEnded);
    }
    // Nothing of it is believed but what was asked: an answer that is not one ends the process.
    const std::optional<PictureReply> reply = PictureReply::fromMessage(message);
    if (!reply)
        return ended(PictureAnswer::Failure::decoderEnded);
    m_retiring = reply->retiring;
    answer.declared = reply->declared;
    switch (reply->outcome) {
    case PictureReply::Outcome::declared:
        if (request.kind != PictureRequest::Kind::declare || memory.isValid())
            return ended(PictureAnswer::Failure::decoderEnded);
        break;
    case PictureReply::Outcome::refused:
        if (memory.isValid())
            return ended(PictureAnswer::Failure::decoderEnded);
        answer.failure = PictureAnswer::Failure::unreadable;
        break;
    case PictureReply::Outcome::decoded: {
        if (!reply->answers(request, m_allowance))
            return ended(PictureAnswer::Failure::decoderEnded);
        DecodedPicture picture;
        picture.image = ReceivedPixels::image(memory.get(), *reply, m_allowance);
        if (picture.image.isNull())
            return ended(PictureAnswer::Failure::decoderEnded);
        if (!reply->colours.isEmpty())
            picture.image.setColorTable(reply->colours);
        picture.image.setDotsPerMeterX(reply->dotsPerMeterX);
        picture.image.setDotsPerMeterY(reply->dotsPerMeterY);
        if (reply->colourSpace.isValid())
            picture.image.setColorSpace(reply->colourSpace);
        picture.metadata = reply->metadata;
        answer.picture = std::move(picture);
        break;
    }
    }
    if (m_retiring)
        m_process.end();
    // A stop that came as the answer did: the caller gave the picture up.
    if (stop.stop_requested()) {
        answer.failure = PictureAnswer::Failure::stopped;
        answer.picture.reset();
    }
    return answer;
}

} // namespace quorvane
