#include "Receiver.h"

#include <QFile>
#include <QNetworkReply>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quorvane {

namespace {

// Reads of the reply's buffer: large enough that a fast transfer costs few system calls.
constexpr qint64 chunkSize = 1 << 20;

bool writeAll(int fd, const char* data, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

} // namespace

ModelStore::Receiver::Receiver(QString partial, qint64 resumingAt, qint64 expectedSize, Progress progress)
    : m_partial(std::move(partial))
    , m_resumingAt(resumingAt)
    , m_expectedSize(expectedSize)
    , m_progress(std::move(progress))
{
}

void ModelStore::Receiver::follow(QNetworkReply* reply)
{
    m_reply = reply;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] { decide(); });
    QObject::connect(reply, &QIODevice::readyRead, reply, [this] { receive(); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this] { end(); });
}

// The response decides what becomes of the partial file:
// - 200 with the whole file's length, or no length: the file starts again from zero;
// - 206 whose range starts where the partial file ends: appended;
// - 206 with another range, or 416: the partial file cannot be resumed here and is removed;
// - anything else (a 200 of another length, other statuses): refused, the partial file kept.
void ModelStore::Receiver::decide()
{
    if (m_decision != Decision::pending || !m_reply)
        return;
    const QVariant statusAttribute = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) {
        // Not an HTTP response (or none at all): only the end says so.
        if (m_reply->isFinished()) {
            m_decision = Decision::refused;
        }
        return;
    }
    const int status = statusAttribute.toInt();
    // A redirection that is being followed: the answer that counts comes later.
    if (status >= 300 && status < 400 && !m_reply->isFinished())
        return;

    bool accept = false;
    if (status == 200) {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        const qint64 announced = length.isValid() ? length.toLongLong() : -1;
        if (announced < 0 || announced == m_expectedSize) {
            QFile::remove(m_partial);
            accept = true;
        }
    } else if (status == 206) {
        const QByteArray range = m_reply->rawHeader("Content-Range");
        if (range.startsWith("bytes " + QByteArray::number(m_resumingAt) + '-'))
            accept = true;
        else
            QFile::remove(m_partial);
    } else if (status == 416) {
        QFile::remove(m_partial);
    }

    if (accept && open()) {
        m_decision = Decision::accepted;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        m_announced = length.isValid() ? length.toLongLong() : -1;
        return;
    }
    if (accept)
        m_couldNotWrite = true;
    else
        m_answerRefused = true;
    m_decision = Decision::refused;
    // An error status ends the reply by itself, with a short body that is never read; stopping it
    // too would only make the network access report the end twice.
    if (accept || status < 400)
        cancel();
}

bool ModelStore::Receiver::open()
{
    m_handle = platform::FileDescriptor(
        ::open(QFile::encodeName(m_partial).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    if (!m_handle.isValid())
        return false;
    const off_t end = ::lseek(m_handle.get(), 0, SEEK_END);
    if (end < 0) {
        m_handle = {};
        return false;
    }
    m_received = end;
    return true;
}

void ModelStore::Receiver::receive()
{
    decide();
    if (m_decision != Decision::accepted || !m_reply)
        return;
    QByteArray chunk;
    while (m_reply && m_reply->bytesAvailable() > 0) {
        chunk.resize(std::min(chunkSize, m_reply->bytesAvailable()));
        const qint64 n = m_reply->read(chunk.data(), chunk.size());
        if (n <= 0)
            return;
        // More than the file's size, or than the response announced: the source serves something
        // else, and none of it is kept.
        if (m_received + n > m_expectedSize || (m_announced >= 0 && m_bodyReceived + n > m_announced)) {
            discard();
            cancel();
            return;
        }
        if (!m_handle.isValid() || !writeAll(m_handle.get(), chunk.constData(), n)) {
            m_couldNotWrite = true;
            m_decision = Decision::refused;
            cancel();
            return;
        }
        m_received += n;
        m_bodyReceived += n;
        if (m_progress)
            m_progress(double(m_received) / double(m_expectedSize));
    }
}

void ModelStore::Receiver::end()
{
    if (m_ended)
        return;
    if (m_decision == Decision::pending)
        decide();
    // An answer with an HTTP status came when the server was reached, whatever became of it.
    const bool answered = m_reply && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (!answered)
        m_ending = Ending::noConnection;
    else if (m_answerRefused)
        m_ending = Ending::refused;
    else
        m_ending = Ending::cut;
    if (m_decision == Decision::accepted && m_reply) {
        // What arrived before the end is kept, also when a network failure ended the transfer: the
        // next attempt resumes after it.
        receive();
        // The server ended the transfer early without saying so: the bytes cannot be trusted. A body
        // shorter than its announced length was cut, though, even when the network access does not
        // say so (it may try the request once more on its own after a cut, and report the end of
        // that try): its bytes are the start of what was announced, and stay.
        const bool cut = m_announced >= 0 && m_bodyReceived < m_announced;
        if (m_decision == Decision::accepted && m_reply->error() == QNetworkReply::NoError &&
            m_received != m_expectedSize && !cut)
            discard();
    }
    m_handle = {};
    m_ended = true;
    if (done) {
        const auto call = std::move(done);
        done = nullptr;
        call();
    }
}

void ModelStore::Receiver::discard()
{
    m_decision = Decision::refused;
    m_handle = {};
    QFile::remove(m_partial);
}

void ModelStore::Receiver::cancel()
{
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
}

} // namespace quorvane
