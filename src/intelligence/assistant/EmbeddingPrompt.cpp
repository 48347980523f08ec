#include "intelligence/assistant/EmbeddingPrompt.h"

#include "core/Paths.h"

#include <QRegularExpression>

namespace quorvane {

QString EmbeddingPrompt::document(const QString& fileName, const QString& text)
{
    return documentWithTitle(title(fileName), text);
}

QString EmbeddingPrompt::documentWithTitle(const QString& title, const QString& text)
{
    return QStringLiteral("title: ") + title + QStringLiteral(" | text: ") + text;
}

QString EmbeddingPrompt::searchQuery(const QString& query)
{
    return QStringLiteral("task: search result | query: ") + query;
}

QString EmbeddingPrompt::classificationQuery(const QString& query)
{
    return QStringLiteral("task: classification | query: ") + query;
}

QString EmbeddingPrompt::title(const QString& fileName)
{
    static const QRegularExpression separators(QStringLiteral("[_.\\-]+"));
    QString title = deletingPathExtension(fileName);
    title.replace(separators, QStringLiteral(" "));
    qsizetype begin = 0, end = title.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(title.at(begin)))
        ++begin;
    while (end > begin && blank(title.at(end - 1)))
        --end;
    title = title.mid(begin, end - begin);
    return title.isEmpty() ? QStringLiteral("none") : title;
}

} // namespace quorvane
