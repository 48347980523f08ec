#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace quorvane::platform {

// The language model that the operating system itself offers on this machine, asked for short
// answers in sessions of one exchange. Linux desktops have none: `standard()` answers unavailable
// (UnavailableSystemLanguageModel); the interface keeps the naming without the pack testable.
//
// Implementations are immutable and may be asked from several threads at once.
class SystemLanguageModel
{
public:
    // How the answer is generated: the most likely token each time (greedy), at most this many
    // tokens.
    struct Options
    {
        bool greedy = true;
        int maximumResponseTokens = 32;
        friend bool operator==(const Options&, const Options&) = default;
    };

    virtual ~SystemLanguageModel() = default;

    // Whether the model can answer now.
    virtual bool isAvailable() const = 0;
    // Opens a new session with these instructions and no tools, sends the prompt and returns the
    // answer's text as the model gave it; none when the model is unavailable or the request failed.
    virtual std::optional<QString> respond(const QString& instructions, const QString& prompt,
                                           const Options& options) const = 0;

    // The system's model on this platform.
    static std::shared_ptr<const SystemLanguageModel> standard();
};

} // namespace quorvane::platform
