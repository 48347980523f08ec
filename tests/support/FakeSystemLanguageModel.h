#pragma once

#include "platform/SystemLanguageModel.h"

#include <QList>
#include <QMutex>

namespace quorvane::test {

// A system language model that a test makes available or not, which answers what it is told to and
// records every request.
class FakeSystemLanguageModel final : public platform::SystemLanguageModel
{
public:
    struct Request
    {
        QString instructions;
        QString prompt;
        Options options;
        friend bool operator==(const Request&, const Request&) = default;
    };

    FakeSystemLanguageModel(bool available, std::optional<QString> answer)
        : m_available(available)
        , m_answer(std::move(answer))
    {
    }

    bool isAvailable() const override { return m_available; }
    std::optional<QString> respond(const QString& instructions, const QString& prompt,
                                   const Options& options) const override
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append({instructions, prompt, options});
        return m_answer;
    }

    QList<Request> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

private:
    const bool m_available;
    const std::optional<QString> m_answer;
    mutable QMutex m_mutex;
    mutable QList<Request> m_requests;
};

} // namespace quorvane::test
