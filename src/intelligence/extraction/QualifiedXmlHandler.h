#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace quorvane {

// Receives the events of an XML part with its element names exactly as the file writes them, prefix
// included ("w:t"): no namespace processing, as the office readers compare qualified names.
class QualifiedXmlHandler
{
public:
    virtual ~QualifiedXmlHandler() = default;
    virtual void startElement(QStringView qualifiedName) = 0;
    virtual void characters(QStringView text) = 0;
    virtual void endElement(QStringView qualifiedName) = 0;

    // Ends the parse after the current event.
    void abortParsing() { m_aborted = true; }
    bool isAborted() const { return m_aborted; }

private:
    bool m_aborted = false;
};

// Feeds the handler with the events of the document until its end, an XML error or an abort; what
// was received before an error stays received. Entity references are decoded; CDATA sections are not
// character data and are left out, as an event-driven parser reports them apart.
void parseQualifiedXml(QByteArrayView document, QualifiedXmlHandler& handler);

} // namespace quorvane
