#include "app/PendingTextIndex.h"

namespace quorvane {

PendingTextIndex::PendingTextIndex(std::function<bool()> available,
                                   std::function<std::unique_ptr<platform::FileIndex>()> make)
    : m_available(std::move(available))
    , m_make(std::move(make))
{
}

bool PendingTextIndex::searchesText() const
{
    const platform::FileIndex* chosen = index();
    return chosen && chosen->searchesText();
}

QStringList PendingTextIndex::files(const QStringList& scopes, std::stop_token stop) const
{
    const platform::FileIndex* chosen = index();
    return chosen ? chosen->files(scopes, std::move(stop)) : QStringList();
}

QSet<QString> PendingTextIndex::filesWithText(const QString& word, const QStringList& scopes,
                                              std::stop_token stop) const
{
    const platform::FileIndex* chosen = index();
    return chosen ? chosen->filesWithText(word, scopes, std::move(stop)) : QSet<QString>();
}

const platform::FileIndex* PendingTextIndex::index() const
{
    std::call_once(m_once, [this] {
        if (m_available())
            m_index = m_make();
    });
    return m_index.get();
}

} // namespace quorvane
