#include "intelligence/extraction/QualifiedXmlHandler.h"

#include <QXmlStreamReader>

namespace quorvane {

void parseQualifiedXml(QByteArrayView document, QualifiedXmlHandler& handler)
{
    QXmlStreamReader reader(document.toByteArray());
    reader.setNamespaceProcessing(false);
    while (!handler.isAborted() && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            handler.startElement(reader.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isCDATA())
                handler.characters(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            handler.endElement(reader.qualifiedName());
            break;
        default:
            break;
        }
    }
}

} // namespace quorvane
