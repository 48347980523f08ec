#pragma once

#include "intelligence/assistant/AssistantClient.h"
#include "intelligence/assistant/AssistantReply.h"
#include "intelligence/assistant/AssistantRequest.h"

#include <QList>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvane::test {

// A stand-in for the assistant service on a socket of its own: it takes one connection at a time,
// reads its request, records it and answers as the next queued behaviour says (a connection with no
// behaviour left is closed unanswered).
class FakeAssistant
{
public:
    // What the fake does with a connection once its request is read (request absent when the bytes
    // were not a request).
    using Behaviour = std::function<void(int socket, const std::optional<AssistantRequest>& request)>;

    explicit FakeAssistant(const QString& socketPath);
    ~FakeAssistant();
    FakeAssistant(const FakeAssistant&) = delete;
    FakeAssistant& operator=(const FakeAssistant&) = delete;

    void then(Behaviour behaviour);
    // A connection to the fake.
    AssistantClient::Connect connector() const;
    QList<AssistantRequest> requests() const;
    int connections() const { return m_connections; }
    // The connections whose client had hung up by the time the fake gave up on them.
    int hungUp() const { return m_hungUp; }

    // Behaviours.
    static Behaviour reply(const AssistantReply& reply);
    // Vectors of 2 dimensions: for item i of the request, [i, the item's length].
    static Behaviour vectors(const QList<qint64>& nameOnly = {});
    static Behaviour raw(const QByteArray& bytes);
    static Behaviour hangUp();
    // Half a reply frame, then the connection closes.
    static Behaviour dieMidReply();
    // No reply: waits until the client hangs up (for at most 10 s), then sends `late` if any.
    Behaviour silent(const std::optional<AssistantReply>& late = std::nullopt);

    // The rows that vectors() answers for the items.
    static QList<QList<float>> rowsFor(const QStringList& items);

private:
    void serve();

    QString m_path;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    mutable std::mutex m_mutex;
    std::deque<Behaviour> m_behaviours;
    QList<AssistantRequest> m_requests;
    std::atomic<int> m_connections{0};
    std::atomic<int> m_hungUp{0};
    std::thread m_thread;
};

} // namespace quorvane::test
