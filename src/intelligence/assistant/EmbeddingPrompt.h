#pragma once

#include <QString>

namespace quorvane {

// The fixed shapes of the texts given to the embedding model: documents as a title and a text,
// queries as a task and a query. Every place that embeds something writes its texts through these,
// so that stored and fresh vectors stay comparable.
struct EmbeddingPrompt
{
    // "title: " + title(fileName) + " | text: " + text.
    static QString document(const QString& fileName, const QString& text);
    // "title: " + title + " | text: " + text, the title as given.
    static QString documentWithTitle(const QString& title, const QString& text);
    // "task: search result | query: " + query.
    static QString searchQuery(const QString& query);
    // "task: classification | query: " + query.
    static QString classificationQuery(const QString& query);
    // The file name without its extension, each run of "_", "-" and "." made one space, spaces and
    // tabs trimmed at both ends; "none" when nothing is left.
    static QString title(const QString& fileName);
};

} // namespace quorvane
