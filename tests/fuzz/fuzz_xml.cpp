// Differential check of the fast XML scanner: wherever it reads a document, its events and result
// must be exactly those of QXmlStreamReader, and a document arriving or read in pieces must read as a
// whole one does, by both parsers.

#include "execution/spreadsheets/XmlEvents.h"

#include <QByteArrayList>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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

// The document released a few bytes at a time. What the scanner releases is dropped and the rest
// moved to a new buffer, so that a pointer kept into the old one is caught.
class Trickle : public XmlArrivingDocument
{
public:
    Trickle(QByteArrayView document, qsizetype step)
        : m_document(document)
        , m_step(step)
        , m_window(document.begin(), document.end())
    {
    }
    const char* data() const override { return m_window.data(); }
    qsizetype waitBeyond(qsizetype known) override
    {
        return std::min(known + m_step, qsizetype(m_window.size()));
    }
    bool release(qsizetype count) override
    {
        m_released += count;
        m_window = std::vector<char>(m_document.begin() + m_released, m_document.end());
        return true;
    }

private:
    QByteArrayView m_document;
    qsizetype m_step;
    qsizetype m_released = 0;
    std::vector<char> m_window;
};

// The document read a few bytes at a time.
XmlRead pieces(QByteArrayView document, qsizetype step)
{
    auto position = std::make_shared<qsizetype>(0);
    return [document, step, position](char* buffer, qint64 max) -> qint64 {
        const qsizetype length = std::min({step, qsizetype(max), document.size() - *position});
        std::memcpy(buffer, document.data() + *position, size_t(length));
        *position += length;
        return length;
    };
}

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
    const std::optional<XmlParseResult> arrived = scanPlainXml(arriving, trickled);
    if (arrived != scanned || (arrived && trickled.events != fast.events))
        std::abort();
    // Read piece by piece, by both parsers.
    EventLog streamed;
    if (scanPlainXml(pieces(document, step), document.size(), streamed) != scanned ||
        (scanned && streamed.events != fast.events))
        std::abort();
    EventLog streamedReference;
    if (parseXmlWithStreamReader(pieces(document, step), streamedReference) != expected ||
        streamedReference.events != reference.events)
        std::abort();
    return 0;
}
