#pragma once

#include <QString>
#include <exception>

namespace quorvane::platform {

// Why a file index could not answer.
class FileIndexError : public std::exception
{
public:
    enum class Reason
    {
        unreachable, // the index service could not be reached
        queryFailed, // the index refused or failed a query
    };

    FileIndexError(Reason reason, QString detail)
        : m_reason(reason)
        , m_detail(std::move(detail))
        , m_what(m_detail.toUtf8())
    {
    }

    Reason reason() const { return m_reason; }
    // The index's own words, for the log.
    const QString& detail() const { return m_detail; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Reason m_reason;
    QString m_detail;
    QByteArray m_what;
};

} // namespace quorvane::platform
