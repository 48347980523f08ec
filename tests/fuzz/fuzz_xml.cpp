// Differential check of the fast XML scanner: wherever it reads a document, its events and result
// must be exactly those of QXmlStreamReader, and a document arriving in pieces must read as a whole
// one does.

#include "execution/XmlEvents.h"

#include <QByteArrayList>
#include <cstdint>
#include <cstdlib>

using namespace quorvane;

namespace {

class EventLog : public XmlEventHandler
{
public:
    static QByteArray named(const XmlName& name)
    {
        return "{" + name.namespaceUri.toByteArray() + "}" + name.localName.toByteArray();
    }
    void startElement(const XmlName& name, std::span<const XmlAttribute> attributes) override
    {
        ++m_depth;
        QByteArray line = "<" + named(name);
        for (const XmlAttribute& attribute : attributes)
            line += " " + named(attribute.name) + "=[" + attribute.value.toByteArray() + "]";
        events.append(line);
        if (events.size() > 5000)
            abort();
    }
    void characters(QByteArrayView text) override
    {
        if (m_depth == 0 || text.isEmpty())
            return;
        if (!events.isEmpty() && events.last().startsWith('#'))
            events.last() += text.toByteArray();
        else
            events.append("#" + text.toByteArray());
    }
    void endElement(const XmlName& name) override
    {
        --m_depth;
        events.append("/" + named(name));
    }

    QByteArrayList events;

private:
    int m_depth = 0;
};

// The document released a few bytes at a time.
class Trickle : public XmlArrivingDocument
{
public:
    Trickle(QByteArrayView document, qsizetype step)
        : m_document(document)
        , m_step(step)
    {
    }
    const char* data() const override { return m_document.data(); }
    qsizetype waitBeyond(qsizetype known) override { return std::min(known + m_step, m_document.size()); }

private:
    QByteArrayView m_document;
    qsizetype m_step;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype step = data[0] % 16 + 1;
    const QByteArrayView document(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    EventLog fast;
    EventLog reference;
    const std::optional<XmlParseResult> scanned = scanPlainXml(document, fast);
    const XmlParseResult expected = parseXmlWithStreamReader(document, reference);
    if (scanned && (*scanned != expected || fast.events != reference.events))
        std::abort();
    EventLog trickled;
    Trickle arriving(document, step);
    const std::optional<XmlParseResult> pieces = scanPlainXml(arriving, trickled);
    if (pieces != scanned || (pieces && trickled.events != fast.events))
        std::abort();
    return 0;
}
