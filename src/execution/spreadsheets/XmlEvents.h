#pragma once

// Event-driven reading of XML documents for the workbook reader.
//
// Handlers receive element starts with their attributes, character data and element ends, in
// document order, with entity references decoded and text in UTF-8. Elements and attributes are
// named by namespace and local name: a prefix stands for the namespace it is bound to, an element
// without a prefix is in the default namespace, an attribute without one in none; namespace
// declarations are not attributes. Two parsers feed them:
// - QXmlStreamReader, the parser of record: every document it rejects is malformed (an undeclared
//   prefix among them);
// - a fast scanner for the plain UTF-8 documents that spreadsheet writers produce, several times
//   quicker on large sheets. It never judges a document: anything outside the subset it knows
//   (another encoding, a document type declaration, CDATA, processing instructions, carriage
//   returns, unusual names, references or namespace declarations, any malformation) makes it give
//   up, and the document is read again from the start by QXmlStreamReader with a fresh handler.

#include <QByteArrayView>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quorvane {

// The name of an element or attribute: its namespace (empty when it has none) and its local name.
struct XmlName
{
    QByteArrayView namespaceUri;
    QByteArrayView localName;
};

struct XmlAttribute
{
    XmlName name;
    QByteArrayView value;
};

// Receives the events of one parse. The views are valid during the call only.
class XmlEventHandler
{
public:
    virtual ~XmlEventHandler() = default;
    virtual void startElement(const XmlName& name, std::span<const XmlAttribute> attributes) = 0;
    virtual void characters(QByteArrayView) {}
    virtual void endElement(const XmlName&) {}

    // Tells the parser to stop after the current event; the parse then reports aborted.
    void abort() { m_aborted = true; }
    bool isAborted() const { return m_aborted; }

private:
    bool m_aborted = false;
};

enum class XmlParseResult
{
    finished,
    malformed,
    aborted
};

// Whether a name or value is exactly the given text. Compared inline, eight bytes at a time: the
// handlers check the namespace of every element, some sixty bytes, where a call to memcmp costs
// more than the comparison.
template <size_t N>
Q_ALWAYS_INLINE bool equals(QByteArrayView text, const char (&literal)[N])
{
    constexpr size_t length = N - 1;
    if (text.size() != qsizetype(length))
        return false;
    const char* data = text.data();
#ifdef __SSE2__
    if constexpr (length >= 16) {
        // Sixteen bytes at a time, the last block overlapping the one before.
        __m128i same = _mm_set1_epi8(-1);
        for (size_t i = 0; i < length; i += 16) {
            const size_t at = i + 16 <= length ? i : length - 16;
            same = _mm_and_si128(
                same, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(literal + at))));
        }
        return _mm_movemask_epi8(same) == 0xFFFF;
    }
#endif
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, data + i, 8);
        std::memcpy(&b, literal + i, 8);
        if (a != b)
            return false;
    }
    if constexpr (length >= 8) {
        // The last bytes as one more word, overlapping the one before.
        if (i < length) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, data + length - 8, 8);
            std::memcpy(&b, literal + length - 8, 8);
            return a == b;
        }
    } else {
        for (; i < length; ++i) {
            if (data[i] != literal[i])
                return false;
        }
    }
    return true;
}

// The value of the attribute without a namespace whose local name is exactly the given one.
template <size_t N>
Q_ALWAYS_INLINE std::optional<QByteArrayView> attributeValue(std::span<const XmlAttribute> attributes,
                                                             const char (&name)[N])
{
    for (const XmlAttribute& attribute : attributes) {
        if (equals(attribute.name.localName, name) && attribute.name.namespaceUri.isEmpty())
            return attribute.value;
    }
    return std::nullopt;
}

// Pieces of a document: up to max more bytes into the buffer, 0 at the end of the document. It may
// throw; the exception then ends the parse and comes out of it.
using XmlRead = std::function<qint64(char* buffer, qint64 max)>;

// QXmlStreamReader over the whole document. Text in CDATA sections is delivered as character data.
XmlParseResult parseXmlWithStreamReader(QByteArrayView document, XmlEventHandler& handler);
// The same over a document read piece by piece, a few kilobytes held at a time.
XmlParseResult parseXmlWithStreamReader(const XmlRead& read, XmlEventHandler& handler);

// The fast scanner: finished or aborted, or none when it gave up (the handler may then have received
// some events and must be discarded).
std::optional<XmlParseResult> scanPlainXml(QByteArrayView document, XmlEventHandler& handler);

// A document whose bytes arrive while it is scanned, in a buffer that moves only when the scanner
// releases what it has read.
class XmlArrivingDocument
{
public:
    virtual ~XmlArrivingDocument() = default;
    // The start of the buffer.
    virtual const char* data() const = 0;
    // Waits until more than `known` bytes from the start can be read and returns their count; returns
    // `known` or less at the end of the document, or when its decoding failed.
    virtual qsizetype waitBeyond(qsizetype known) = 0;
    // The scanner needs none of the first `count` bytes any more (it calls this between elements
    // only). The document may drop them and move the rest to the start of its buffer: it answers
    // whether it did, positions then counting from the new start.
    virtual bool release(qsizetype) { return false; }
    // The scanner calls release() only once it has read at least this many bytes from the start, so
    // that a document which drops bytes only in large runs is not asked at every element.
    virtual qsizetype releaseStep() const { return 0; }
};

// The fast scanner over a document as it arrives.
std::optional<XmlParseResult> scanPlainXml(XmlArrivingDocument& document, XmlEventHandler& handler);
// The fast scanner over a document read piece by piece, of at most maximumSize bytes (read must
// throw rather than give more): it holds only the element or text being scanned and what follows in
// the last piece read.
std::optional<XmlParseResult> scanPlainXml(const XmlRead& read, qint64 maximumSize, XmlEventHandler& handler);
// The same with the document read on a thread of its own (read is called there only), a few
// megabytes ahead of the scan: for large documents whose decoding is a good part of the work.
std::optional<XmlParseResult> scanPlainXmlReadingAhead(const XmlRead& read, qint64 maximumSize,
                                                       XmlEventHandler& handler);

// The fast scanner, and QXmlStreamReader with the handler reset to its state at the call when the
// scanner gives up, over a document read piece by piece: open() starts reading it from its start,
// once for each parser. The handler type must be copyable.
template <class Handler>
XmlParseResult parseXml(const std::function<XmlRead()>& open, qint64 maximumSize, Handler& handler)
{
    const Handler initial = handler;
    if (const auto result = scanPlainXml(open(), maximumSize, handler))
        return *result;
    handler = initial;
    return parseXmlWithStreamReader(open(), handler);
}

} // namespace quorvane
