#pragma once

#include <QString>
#include <stdexcept>

namespace quorvane {

// Why the engine could not answer a request: its text goes back to the client as the reply's error.
class EngineError : public std::runtime_error
{
public:
    explicit EngineError(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

} // namespace quorvane
