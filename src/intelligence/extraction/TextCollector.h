#pragma once

#include "intelligence/extraction/QualifiedXmlHandler.h"

#include <QString>

namespace quorvane {

// Keeps the character data of the elements of one qualified name from an office XML part, with a
// line break at the end of every paragraph ("w:p", "a:p", "si", "text:p"), and aborts the parse once
// it holds `limit` characters.
class TextCollector final : public QualifiedXmlHandler
{
public:
    TextCollector(QString tag, qsizetype limit);

    void startElement(QStringView qualifiedName) override;
    void characters(QStringView text) override;
    void endElement(QStringView qualifiedName) override;

    const QString& text() const { return m_text; }
    // The characters of text(), line breaks included.
    qsizetype count() const { return m_count; }

private:
    const QString m_tag;
    const qsizetype m_limit;
    bool m_isInside = false;
    QString m_text;
    qsizetype m_count = 0;
};

} // namespace quorvane
