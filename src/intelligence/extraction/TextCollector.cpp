#include "intelligence/extraction/TextCollector.h"

#include "core/TextRules.h"

namespace quorvane {

TextCollector::TextCollector(QString tag, qsizetype limit)
    : m_tag(std::move(tag))
    , m_limit(limit)
{
}

void TextCollector::startElement(QStringView qualifiedName)
{
    if (qualifiedName == m_tag)
        m_isInside = true;
}

void TextCollector::characters(QStringView text)
{
    if (!m_isInside)
        return;
    m_text.append(text);
    m_count += text::characterCount(text.toString());
    if (m_count >= m_limit)
        abortParsing();
}

void TextCollector::endElement(QStringView qualifiedName)
{
    if (qualifiedName == m_tag)
        m_isInside = false;
    if (qualifiedName == u"w:p" || qualifiedName == u"a:p" || qualifiedName == u"si" ||
        qualifiedName == u"text:p") {
        m_text.append(u'\n');
        ++m_count;
    }
}

} // namespace quorvane
