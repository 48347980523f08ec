#pragma once

#include "core/Path.h"
#include "intelligence/assistant/FileVectors.h"
#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>

namespace quorvane {

struct AssistantReply;
struct AssistantRequest;

// The only way to the assistant service, the separate program that runs the models: vectors for
// files, vectors for texts and a proposed name for a file. Every exchange opens a connection of its
// own, sends one request, waits for one reply within a time limit that follows the work its items
// ask for (Timeout), and closes. An exchange ends on whichever comes first: the reply, the connection
// breaking, the time limit or the caller's stop request. A broken connection leads to one more attempt, or to
// splitting a batch of files, and in the end to embedding a single file by its name alone. When the time
// limit passes, the service that took the request is ended (by its process id, known from the connection): it
// is stuck or busy with work it cannot stop, and the next request starts a fresh one instead of waiting
// behind it. A caller that stops or gives up closes its connection, which stops the service's work on its
// request.
//
// The operations block the calling thread (call them from a background task) and end at once when
// the stop token is triggered, throwing Cancelled. A copy is a client of its own; copies may run at
// the same time on several threads.
class AssistantClient
{
public:
    // The time a request is given: `base`, plus for each item the time of what the service does
    // with it. A text, or a file whose text is read (a document, a sound without the pack), takes
    // `text`; a page to recognise takes `page` (a picture, or each of the first pages of a PDF, which
    // may be a scan); a picture or sound that the pack's model looks at or listens to takes `media`
    // more (a picture is also recognised). A name takes its file's time and `media` for the answer.
    struct Timeout
    {
        std::chrono::milliseconds base{30'000};
        std::chrono::milliseconds text{2'000};
        std::chrono::milliseconds page{20'000};
        std::chrono::milliseconds media{60'000};
    };
    // The pages of a PDF that may have to be recognised (the text extraction reads the first five).
    static constexpr int pdfPages = 5;

    class Failure : public std::exception
    {
    public:
        enum class Kind
        {
            failed,      // the service answered with an error text, or with a reply that does not fit
            unavailable, // no connection, or it broke before the whole reply came
            timedOut,    // no reply within the time limit
            // the service cannot run the models on this processor, which lacks the instruction
            // sets the text names (ProcessorSupport), separated by ", "
            unsupportedProcessor,
        };

        static Failure failed(const QString& text) { return Failure(Kind::failed, text); }
        static Failure unavailable() { return Failure(Kind::unavailable, {}); }
        static Failure timedOut() { return Failure(Kind::timedOut, {}); }
        static Failure unsupportedProcessor(const QStringList& missing)
        {
            return Failure(Kind::unsupportedProcessor, missing.join(QStringLiteral(", ")));
        }
        // The text of `failed` when a reply does not fit its request.
        static QString unexpectedReply() { return QStringLiteral("unexpectedReply"); }

        Kind kind() const { return m_kind; }
        // The service's error text, or unexpectedReply(), or the instruction sets missing; empty for
        // the other kinds.
        const QString& text() const { return m_text; }
        const char* what() const noexcept override { return m_what.constData(); }

        // Two failed values are equal when their texts are.
        bool operator==(const Failure& other) const
        {
            return m_kind == other.m_kind && m_text == other.m_text;
        }

    private:
        Failure(Kind kind, const QString& text);
        Kind m_kind;
        QString m_text;
        QByteArray m_what;
    };

    // The caller's stop request ended the operation.
    struct Cancelled : std::exception
    {
        const char* what() const noexcept override { return "cancelled"; }
    };

    // Opens a new connection to the service: a connected stream socket, or an invalid descriptor
    // when it cannot. May wait (for a service that starts), and gives up when the token is stopped.
    using Connect = std::function<platform::FileDescriptor(std::stop_token)>;

    // The service of this user, started when no one answers (AssistantEndpoint), default time-out.
    AssistantClient();
    AssistantClient(Connect connect, Timeout timeout);

    // One vector per file, in order, and the positions of the files embedded by their name alone.
    // An empty list answers without contacting the service. A batch whose connection fails is
    // split in halves, each sent in turn; a single file is sent once more and then embedded as the
    // document prompt of its name and an empty text.
    FileVectors fileVectors(const QList<Path>& files, const Path& model, const QList<Path>& pack,
                            std::stop_token stop = {}) const;
    // One vector per text, in order; a failed connection is tried once more.
    QList<QList<float>> textVectors(const QStringList& texts, const Path& model,
                                    std::stop_token stop = {}) const;
    // The name the service proposes for the file, none when it has none; a failed connection is
    // tried once more.
    std::optional<QString> name(const Path& file, const QList<Path>& pack, const QString& language,
                                std::stop_token stop = {}) const;

    // The rows of a vector block: floor(floats ÷ dimensions) rows of `dimensions` little-endian
    // floats; trailing bytes and a partial last row are dropped; no rows when dimensions < 1.
    static QList<QList<float>> unpackVectors(const QByteArray& block, qint64 dimensions);

    const Timeout& timeout() const { return m_timeout; }
    // The time limit of the request, from its items (Timeout).
    std::chrono::milliseconds timeLimit(const AssistantRequest& request) const;

private:
    AssistantReply ask(const AssistantRequest& request, const std::stop_token& stop) const;
    FileVectors attemptFiles(const QList<Path>& files, const Path& model, const QList<Path>& pack,
                             const std::stop_token& stop) const;
    QList<QList<float>> attemptTexts(const QStringList& texts, const Path& model,
                                     const std::stop_token& stop) const;

    Connect m_connect;
    Timeout m_timeout;
};

} // namespace quorvane
