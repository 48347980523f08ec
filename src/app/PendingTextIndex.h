#pragma once

#include "platform/FileIndex.h"

#include <functional>
#include <memory>
#include <mutex>

namespace quorvane {

// The index of the files' text from the start on, before the desktop has said whether Tracker's
// miner is there: the first search that needs it waits for that answer (the probe's own time-outs
// bound the wait), then the index is made, or there is none and nothing is found in the text. Any
// thread.
class PendingTextIndex final : public platform::FileIndex
{
public:
    // `available` blocks until the desktop answers whether the index is there; `make` makes it.
    PendingTextIndex(std::function<bool()> available,
                     std::function<std::unique_ptr<platform::FileIndex>()> make);

    bool searchesText() const override;
    QStringList files(const QStringList& scopes, std::stop_token stop) const override;
    QSet<QString> filesWithText(const QString& word, const QStringList& scopes,
                                std::stop_token stop) const override;

private:
    const platform::FileIndex* index() const;

    std::function<bool()> m_available;
    std::function<std::unique_ptr<platform::FileIndex>()> m_make;
    mutable std::once_flag m_once;
    mutable std::unique_ptr<platform::FileIndex> m_index;
};

} // namespace quorvane
