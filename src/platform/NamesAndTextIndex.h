#pragma once

#include "platform/FileIndex.h"

#include <memory>

namespace quorvane::platform {

// Files listed by one index (the folders walked: every file, whatever is indexed) and words found
// in their text by another (Tracker's), which may be missing: then nothing is found in the text.
class NamesAndTextIndex final : public FileIndex
{
public:
    NamesAndTextIndex(std::unique_ptr<FileIndex> names, std::unique_ptr<FileIndex> text)
        : m_names(std::move(names))
        , m_text(std::move(text))
    {
    }

    bool searchesText() const override { return m_text && m_text->searchesText(); }
    QStringList foldersWithoutText(const QStringList& scopes) const override
    {
        return m_text ? m_text->foldersWithoutText(scopes) : scopes;
    }
    QStringList files(const QStringList& scopes, std::stop_token stop) const override
    {
        return m_names->files(scopes, std::move(stop));
    }
    QStringList filesNamed(const QStringList& words, const std::function<QString(const QString&)>& fold,
                           const QStringList& scopes, std::stop_token stop) const override
    {
        return m_names->filesNamed(words, fold, scopes, std::move(stop));
    }
    QSet<QString> filesWithText(const QString& word, const QStringList& scopes,
                                std::stop_token stop) const override
    {
        return m_text ? m_text->filesWithText(word, scopes, std::move(stop)) : QSet<QString>();
    }

private:
    std::unique_ptr<FileIndex> m_names;
    std::unique_ptr<FileIndex> m_text;
};

} // namespace quorvane::platform
