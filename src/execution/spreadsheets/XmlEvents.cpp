#include "execution/spreadsheets/XmlEvents.h"

#include <QByteArray>
#include <QIODevice>
#include <QXmlStreamReader>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quorvane {

namespace {

// The events of a QXmlStreamReader, to the end of its document or the handler's abort.
XmlParseResult parseWith(QXmlStreamReader& reader, XmlEventHandler& handler)
{
    reader.setNamespaceProcessing(true);
    std::vector<QByteArray> texts;
    std::vector<XmlAttribute> attributes;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QByteArray namespaceUri = reader.namespaceUri().toUtf8();
            const QByteArray localName = reader.name().toUtf8();
            const QXmlStreamAttributes found = reader.attributes();
            texts.clear();
            texts.reserve(size_t(found.size()) * 3);
            attributes.clear();
            for (const QXmlStreamAttribute& attribute : found) {
                texts.push_back(attribute.namespaceUri().toUtf8());
                texts.push_back(attribute.name().toUtf8());
                texts.push_back(attribute.value().toUtf8());
                const size_t last = texts.size() - 1;
                attributes.push_back({{texts[last - 2], texts[last - 1]}, texts[last]});
            }
            handler.startElement({namespaceUri, localName}, attributes);
            break;
        }
        case QXmlStreamReader::Characters:
            handler.characters(reader.text().toUtf8());
            break;
        case QXmlStreamReader::EndElement: {
            const QByteArray namespaceUri = reader.namespaceUri().toUtf8();
            const QByteArray localName = reader.name().toUtf8();
            handler.endElement({namespaceUri, localName});
            break;
        }
        default:
            break;
        }
        if (handler.isAborted())
            return XmlParseResult::aborted;
    }
    return reader.hasError() ? XmlParseResult::malformed : XmlParseResult::finished;
}

// A document read piece by piece, as a device for QXmlStreamReader. An exception of the read ends
// the document; it is kept for the caller.
class ReadDevice : public QIODevice
{
public:
    explicit ReadDevice(const XmlRead& read)
        : m_read(read)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    std::exception_ptr error() const { return m_error; }

protected:
    // Fills the buffer whole unless the document ends: QXmlStreamReader takes a short first read
    // for the end of the document.
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 done = 0;
        while (done < maxSize && !m_ended) {
            try {
                const qint64 got = m_read(data + done, maxSize - done);
                m_ended = got == 0;
                done += got;
            } catch (...) {
                m_error = std::current_exception();
                m_ended = true;
            }
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const XmlRead& m_read;
    std::exception_ptr m_error;
    bool m_ended = false;
};

} // namespace

XmlParseResult parseXmlWithStreamReader(QByteArrayView document, XmlEventHandler& handler)
{
    QXmlStreamReader reader(QByteArray::fromRawData(document.data(), document.size()));
    return parseWith(reader, handler);
}

XmlParseResult parseXmlWithStreamReader(const XmlRead& read, XmlEventHandler& handler)
{
    ReadDevice device(read);
    QXmlStreamReader reader(&device);
    const XmlParseResult result = parseWith(reader, handler);
    if (device.error())
        std::rethrow_exception(device.error());
    return result;
}

namespace {

// What a byte means to the scanner inside text and attribute values.
enum ByteClass : uchar
{
    plain = 0,
    markup,    // '<'
    reference, // '&'
    bracket,   // ']', which may start "]]>"
    quote,     // '"' or '\''
    space,     // tab and line feed: kept in text, normalised in attribute values
    unsure,    // carriage return and the control characters XML refuses
    multiByte, // the lead of a UTF-8 sequence (or an invalid byte)
};

constexpr std::array<uchar, 256> byteClasses = [] {
    std::array<uchar, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = unsure;
    table['\t'] = space;
    table['\n'] = space;
    table['<'] = markup;
    table['&'] = reference;
    table[']'] = bracket;
    table['"'] = quote;
    table['\''] = quote;
    for (int c = 0x80; c < 0x100; ++c)
        table[c] = multiByte;
    return table;
}();

// The bytes a name is made of (ASCII only: the scanner leaves other names to the parser of record),
// in a table, since every tag's name is scanned byte by byte: 1 may start a name, 2 only continue one,
// and the colon, which may start one, has a bit of its own so that a name's colons are counted only
// when it has some.
constexpr uchar nameStartByte = 1;
constexpr uchar colonByte = 4;
constexpr std::array<uchar, 256> nameBytes = [] {
    std::array<uchar, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = 1;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = 1;
    table['_'] = 1;
    table[':'] = nameStartByte | colonByte;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = 2;
    table['-'] = 2;
    table['.'] = 2;
    return table;
}();

// The kinds of byte that a run of character data goes on over without a closer look.
constexpr unsigned textKinds = (1u << plain) | (1u << quote) | (1u << space);

bool isNameStart(uchar c)
{
    return nameBytes[c] & nameStartByte;
}
bool isSpace(uchar c)
{
    return c <= ' ' && (c == ' ' || c == '\t' || c == '\n');
}

// The first byte from p on, before end, that a run of character data (plain) or of an attribute value
// (not plain) cannot go on over without a closer look: markup, references, quotes in a value, "]" in
// text, control characters, tabs and line feeds, and bytes of multi-byte characters. Sixteen bytes at a
// time where the instructions allow: the runs of a sheet are short, and one comparison of a block
// replaces a loop over its bytes.
template <bool text>
Q_ALWAYS_INLINE const uchar* endOfPlainRun(const uchar* p, const uchar* end)
{
#ifdef __SSE2__
    const __m128i markup = _mm_set1_epi8('<');
    const __m128i reference = _mm_set1_epi8('&');
    const __m128i third = _mm_set1_epi8(text ? ']' : '"');
    const __m128i fourth = _mm_set1_epi8(text ? '<' : '\'');
    const __m128i control = _mm_set1_epi8(0x20); // signed: bytes from 0x80 on are below it too
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, markup), _mm_cmpeq_epi8(block, reference)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, third), _mm_cmpeq_epi8(block, fourth)),
                         _mm_cmplt_epi8(block, control)));
        const unsigned mask = unsigned(_mm_movemask_epi8(stops));
        if (mask != 0)
            return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    constexpr unsigned goOn = text ? textKinds : (1u << plain) | (1u << bracket);
    while (p != end && ((goOn >> byteClasses[*p]) & 1))
        ++p;
    return p;
}

// Byte equality inline: the scanner compares names at every tag and attribute, where the library's
// out-of-line comparison costs more than the bytes compared.
Q_ALWAYS_INLINE bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    if (a.size() > 16)
        return std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}
// Whether the attribute name starts with "xmlns" (a namespace declaration, or a name such as xmlnsx).
bool startsWithXmlns(QByteArrayView name)
{
    return name.size() >= 5 && std::memcmp(name.data(), "xmlns", 5) == 0;
}

// The namespaces that the prefixes xml and xmlns stand for; no declaration may bind another prefix, or
// the default namespace, to them.
constexpr QByteArrayView xmlNamespace("http://www.w3.org/XML/1998/namespace");
constexpr QByteArrayView xmlnsNamespace("http://www.w3.org/2000/xmlns/");

// Whether a code point may stand in an XML 1.0 document.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

class Scanner
{
public:
    Scanner(QByteArrayView document, XmlEventHandler& handler)
        : m_begin(reinterpret_cast<const uchar*>(document.data()))
        , m_p(m_begin)
        , m_end(m_p + document.size())
        , m_handler(handler)
        , m_releaseStep(std::numeric_limits<qsizetype>::max())
    {
    }
    Scanner(XmlArrivingDocument& document, XmlEventHandler& handler)
        : m_begin(reinterpret_cast<const uchar*>(document.data()))
        , m_p(m_begin)
        , m_end(m_begin)
        , m_handler(handler)
        , m_arriving(&document)
        , m_releaseStep(document.releaseStep())
    {
    }

    // False: the scanner gives up.
    bool run()
    {
        if (have(3) && m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF)
            m_p += 3;
        if (startsWith("<?xml") && !declaration())
            return false;
        if (!misc())
            return false;
        if (atEnd() || *m_p != '<' || !have(2) || !isNameStart(m_p[1]))
            return false;
        if (!content())
            return false;
        if (m_aborted)
            return true;
        return misc() && atEnd();
    }
    bool aborted() const { return m_aborted; }

private:
    bool startsWith(const char* text)
    {
        for (qsizetype i = 0; text[i]; ++i) {
            if (!have(i + 1) || m_p[i] != uchar(text[i]))
                return false;
        }
        return true;
    }
    // Whether the scan reached the end of the document, waiting for more of an arriving one. These
    // checks run at nearly every byte: inline, with the wait for more out of line.
    Q_ALWAYS_INLINE bool atEnd() { return m_p == m_end && !more(); }
    // Whether count more bytes can be read from the current position.
    Q_ALWAYS_INLINE bool have(qsizetype count)
    {
        while (m_end - m_p < count) {
            if (!more())
                return false;
        }
        return true;
    }
    Q_NEVER_INLINE bool more()
    {
        if (!m_arriving)
            return false;
        const qsizetype known = m_end - m_begin;
        const qsizetype now = m_arriving->waitBeyond(known);
        if (now <= known)
            return false;
        m_end = m_begin + now;
        return true;
    }
    Q_ALWAYS_INLINE void skipSpaces()
    {
        while (!atEnd() && isSpace(*m_p))
            ++m_p;
    }

    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, version 1.0 and UTF-8 only.
    bool declaration()
    {
        m_p += 5;
        bool first = true;
        int stage = 0; // 0 version, 1 encoding, 2 standalone
        for (;;) {
            const uchar* before = m_p;
            skipSpaces();
            if (startsWith("?>")) {
                m_p += 2;
                return stage > 0;
            }
            if (m_p == before)
                return false;
            const uchar* nameStart = m_p;
            while (!atEnd() && (*m_p >= 'a' && *m_p <= 'z'))
                ++m_p;
            const QByteArrayView name(nameStart, m_p - nameStart);
            skipSpaces();
            if (atEnd() || *m_p != '=')
                return false;
            ++m_p;
            skipSpaces();
            if (atEnd() || (*m_p != '"' && *m_p != '\''))
                return false;
            const uchar delimiter = *m_p++;
            const uchar* valueStart = m_p;
            while (!atEnd() && *m_p != delimiter && *m_p != '<' && *m_p < 0x80 && *m_p >= 0x20)
                ++m_p;
            if (atEnd() || *m_p != delimiter)
                return false;
            const QByteArrayView value(valueStart, m_p - valueStart);
            ++m_p;
            if (first) {
                if (name != "version" || value != "1.0")
                    return false;
                first = false;
                stage = 1;
            } else if (name == "encoding" && stage == 1) {
                if (value.compare("utf-8", Qt::CaseInsensitive) != 0)
                    return false;
                stage = 2;
            } else if (name == "standalone" && stage <= 2) {
                if (value != "yes" && value != "no")
                    return false;
                stage = 3;
            } else {
                return false;
            }
        }
    }

    // Spaces and comments outside the root element.
    bool misc()
    {
        for (;;) {
            skipSpaces();
            if (!startsWith("<!--"))
                return true;
            if (!comment())
                return false;
        }
    }

    bool comment()
    {
        m_p += 4;
        for (;;) {
            if (atEnd())
                return false;
            const uchar c = *m_p;
            if (c == '-') {
                if (have(2) && m_p[1] == '-') {
                    if (have(3) && m_p[2] == '>') {
                        m_p += 3;
                        return true;
                    }
                    return false;
                }
                ++m_p;
            } else if (c >= 0x80) {
                if (!multiByteChar())
                    return false;
            } else if (c < 0x20 && c != '\t' && c != '\n') {
                return false;
            } else {
                ++m_p;
            }
        }
    }

    // Validates the UTF-8 sequence at m_p and moves past it.
    bool multiByteChar()
    {
        const uchar* p = m_p;
        const uchar lead = *p;
        int length;
        char32_t c;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else {
            return false;
        }
        if (!have(length))
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        if ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000) || !isXmlChar(c))
            return false;
        m_p += length;
        return true;
    }

    // &name; or &#n; or &#xh; at m_p, decoded into out.
    bool entity(QByteArray& out)
    {
        const uchar* start = ++m_p;
        while (!atEnd() && *m_p != ';' && m_p - start < 12)
            ++m_p;
        if (atEnd() || *m_p != ';')
            return false;
        const QByteArrayView name(start, m_p - start);
        ++m_p;
        if (name == "lt")
            out.append('<');
        else if (name == "gt")
            out.append('>');
        else if (name == "amp")
            out.append('&');
        else if (name == "quot")
            out.append('"');
        else if (name == "apos")
            out.append('\'');
        else if (name.size() >= 2 && name[0] == '#') {
            char32_t c = 0;
            const bool hex = name[1] == 'x';
            const QByteArrayView digits = name.sliced(hex ? 2 : 1);
            if (digits.isEmpty() || digits.size() > 7)
                return false;
            for (const char d : digits) {
                int v;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                else
                    return false;
                c = c * (hex ? 16 : 10) + char32_t(v);
            }
            if (!isXmlChar(c))
                return false;
            appendUtf8(out, c);
        } else {
            return false;
        }
        return true;
    }

    // Character data up to the next '<'; delivered when inside the root element.
    bool text()
    {
        if (m_p != m_end && *m_p == '<')
            return true; // mostly, between two tags
        const uchar* start = m_p;
        const uchar* segment = m_p; // first byte not yet copied to m_scratch once a reference was seen
        bool decoded = false;
        for (;;) {
            if (atEnd())
                return false; // the root element is never closed
            const uchar kind = byteClasses[*m_p];
            if (kind == plain || kind == quote || kind == space) {
                // The rest of the run, the bytes read so far only.
                m_p = endOfPlainRun<true>(m_p + 1, m_end);
            } else if (kind == markup) {
                break;
            } else if (kind == bracket) {
                if (have(3) && m_p[1] == ']' && m_p[2] == '>')
                    return false;
                ++m_p;
            } else if (kind == multiByte) {
                if (!multiByteChar())
                    return false;
            } else if (kind == reference) {
                if (!decoded) {
                    m_scratch.clear();
                    decoded = true;
                }
                m_scratch.append(reinterpret_cast<const char*>(segment), m_p - segment);
                if (!entity(m_scratch))
                    return false;
                segment = m_p;
            } else {
                return false; // carriage returns and control characters
            }
        }
        if (decoded) {
            m_scratch.append(reinterpret_cast<const char*>(segment), m_p - segment);
            m_handler.characters(QByteArrayView(m_scratch));
        } else if (m_p != start) {
            m_handler.characters(QByteArrayView(start, m_p - start));
        }
        return true;
    }

    // Between elements nothing points into the document but the position and the names of the open
    // elements, which are copied out first: what lies before the position can go.
    Q_ALWAYS_INLINE void releaseScanned()
    {
        if (m_p - m_begin < m_releaseStep || !m_arriving || m_p == m_begin)
            return;
        const qsizetype kept = m_end - m_p;
        keepOpenNames();
        if (!m_arriving->release(m_p - m_begin))
            return;
        m_begin = reinterpret_cast<const uchar*>(m_arriving->data());
        m_p = m_begin;
        m_end = m_begin + kept;
    }

    // The root element and everything inside it.
    bool content()
    {
        for (;;) {
            // At '<'.
            releaseScanned();
            if (!have(2))
                return false;
            const uchar next = m_p[1];
            if (next == '/') {
                if (m_open.empty())
                    return false;
                // Mostly the open element's name right after "</" and then '>': no name to scan.
                const QByteArrayView open = openName(m_open.back());
                if (have(open.size() + 3) && m_p[open.size() + 2] == '>' &&
                    sameBytes(QByteArrayView(m_p + 2, open.size()), open)) {
                    m_p += open.size() + 3;
                } else {
                    m_p += 2;
                    const uchar* nameStart = m_p;
                    if (!name())
                        return false;
                    const QByteArrayView closing(nameStart, m_p - nameStart);
                    skipSpaces();
                    if (atEnd() || *m_p != '>' || !sameBytes(openName(m_open.back()), closing))
                        return false;
                    ++m_p;
                }
                const OpenElement element = m_open.back();
                m_handler.endElement({element.namespaceUri, openName(element).sliced(element.localStart)});
                m_open.pop_back();
                endScope();
                if (m_handler.isAborted()) {
                    m_aborted = true;
                    return true;
                }
                if (m_open.empty())
                    return true;
            } else if (next == '!') {
                if (!startsWith("<!--") || !comment())
                    return false;
            } else if (isNameStart(next)) {
                ++m_p;
                bool empty = false;
                QByteArrayView qualified;
                XmlName element;
                if (!startTag(empty, qualified, element))
                    return false;
                m_handler.startElement(element, m_attributes);
                if (m_handler.isAborted()) {
                    m_aborted = true;
                    return true;
                }
                if (empty) {
                    m_handler.endElement(element);
                    endScope();
                    if (m_handler.isAborted()) {
                        m_aborted = true;
                        return true;
                    }
                    if (m_open.empty())
                        return true;
                } else {
                    // The name stays where it is in the document until the document releases it.
                    m_open.push_back({qualified.data(), qualified.size(),
                                      qualified.size() - element.localName.size(), element.namespaceUri});
                }
            } else {
                return false; // processing instructions and anything else
            }
            if (!text())
                return false;
            if (m_handler.isAborted()) {
                m_aborted = true;
                return true;
            }
        }
    }

    // An element still open: its qualified name (in the document, or in m_openNames once the document
    // may have dropped it), where its local name starts in it, and its namespace (held by a binding that
    // outlives the element).
    struct OpenElement
    {
        const char* name;
        qsizetype nameLength;
        qsizetype localStart;
        QByteArrayView namespaceUri;
    };
    static QByteArrayView openName(const OpenElement& element)
    {
        return QByteArrayView(element.name, element.nameLength);
    }
    // Copies the names of the open elements out of the document, before it drops what was scanned.
    void keepOpenNames()
    {
        std::string kept;
        for (const OpenElement& element : m_open)
            kept.append(element.name, size_t(element.nameLength));
        m_openNames = std::move(kept);
        const char* name = m_openNames.data();
        for (OpenElement& element : m_open) {
            element.name = name;
            name += element.nameLength;
        }
    }

    // A namespace declaration in scope: the prefix (empty for the default namespace) and the element
    // depth that declared it (1 for the root).
    struct Binding
    {
        QByteArray prefix;
        QByteArray uri;
        size_t depth;
    };

    // The namespace that a prefix stands for; none when it is not declared.
    std::optional<QByteArrayView> lookUp(QByteArrayView prefix) const
    {
        for (auto binding = m_bindings.rbegin(); binding != m_bindings.rend(); ++binding) {
            if (sameBytes(QByteArrayView(binding->prefix), prefix))
                return QByteArrayView(binding->uri);
        }
        return std::nullopt;
    }
    void updateDefaultNamespace()
    {
        const std::optional<QByteArrayView> uri = lookUp({});
        m_defaultNamespace = uri ? *uri : QByteArrayView();
    }
    // An element at depth m_open.size() + 1 has ended: its declarations go out of scope.
    void endScope()
    {
        bool defaultChanged = false;
        while (!m_bindings.empty() && m_bindings.back().depth > m_open.size()) {
            defaultChanged = defaultChanged || m_bindings.back().prefix.isEmpty();
            m_bindings.pop_back();
        }
        if (defaultChanged)
            updateDefaultNamespace();
    }

    // A name of ASCII letters, digits and "_-.:" with at most one inner colon; m_colon is where the
    // colon is in it, or -1.
    Q_ALWAYS_INLINE bool name()
    {
        if (atEnd() || !isNameStart(*m_p))
            return false;
        const uchar* start = m_p;
        uchar seen = 0;
        do {
            const uchar* p = m_p;
            const uchar* const end = m_end;
            while (p != end) {
                const uchar kind = nameBytes[*p];
                if (kind == 0)
                    break;
                seen |= kind;
                ++p;
            }
            m_p = p;
        } while (m_p == m_end && more());
        if (!atEnd() && *m_p >= 0x80)
            return false;
        m_colon = -1;
        if (seen & colonByte)
            return colonInName(start);
        return true;
    }
    // The one colon of the name from start to the position, between its first and last bytes.
    Q_NEVER_INLINE bool colonInName(const uchar* start)
    {
        const uchar* colon = static_cast<const uchar*>(std::memchr(start, ':', size_t(m_p - start)));
        if (colon == start || colon == m_p - 1 || std::memchr(colon + 1, ':', size_t(m_p - colon - 1)))
            return false;
        m_colon = colon - start;
        return true;
    }

    // After '<': the element's name and attributes into m_attributes, their namespaces resolved, and the
    // element's declarations in scope; false when unsure.
    bool startTag(bool& empty, QByteArrayView& qualified, XmlName& element)
    {
        const uchar* nameStart = m_p;
        if (!name())
            return false;
        qualified = QByteArrayView(nameStart, m_p - nameStart);
        const qsizetype qualifiedColon = m_colon;
        // The attributes go straight into m_attributes by their qualified names, without a namespace:
        // what they stay unless one has a prefix or declares a namespace.
        m_attributes.clear();
        bool prefixed = false;
        bool declarations = false;
        size_t decodedCount = 0;
        for (;;) {
            const uchar* beforeSpace = m_p;
            skipSpaces();
            if (atEnd())
                return false;
            if (*m_p == '>') {
                ++m_p;
                break;
            }
            if (*m_p == '/') {
                if (!have(2) || m_p[1] != '>')
                    return false;
                m_p += 2;
                empty = true;
                break;
            }
            if (m_p == beforeSpace)
                return false; // attributes must be separated by spaces
            const uchar* attributeStart = m_p;
            if (!name())
                return false;
            const QByteArrayView attributeName(attributeStart, m_p - attributeStart);
            prefixed = prefixed || m_colon >= 0;
            skipSpaces();
            if (atEnd() || *m_p != '=')
                return false;
            ++m_p;
            skipSpaces();
            if (atEnd() || byteClasses[*m_p] != quote)
                return false;
            const uchar delimiter = *m_p++;
            const uchar* valueStart = m_p;
            const uchar* segment = m_p;
            QByteArray* buffer = nullptr;
            for (;;) {
                if (atEnd())
                    return false;
                const uchar c = *m_p;
                const uchar kind = byteClasses[c];
                if (kind == plain || kind == bracket || (kind == quote && c != delimiter)) {
                    m_p = endOfPlainRun<false>(m_p + 1, m_end);
                } else if (kind == quote) {
                    break;
                } else if (kind == multiByte) {
                    if (!multiByteChar())
                        return false;
                } else if (kind == reference) {
                    if (!buffer) {
                        if (m_decodedValues.size() <= decodedCount)
                            m_decodedValues.resize(decodedCount + 1);
                        buffer = &m_decodedValues[decodedCount++];
                        buffer->clear();
                    }
                    buffer->append(reinterpret_cast<const char*>(segment), m_p - segment);
                    if (!entity(*buffer))
                        return false;
                    segment = m_p;
                } else {
                    return false; // '<', tab, line feed and control characters
                }
            }
            QByteArrayView value(valueStart, m_p - valueStart);
            if (buffer) {
                buffer->append(reinterpret_cast<const char*>(segment), m_p - segment);
                value = QByteArrayView(*buffer);
            }
            ++m_p;
            for (const XmlAttribute& earlier : m_attributes) {
                if (sameBytes(earlier.name.localName, attributeName))
                    return false;
            }
            m_attributes.push_back({{{}, attributeName}, value});
            declarations = declarations || startsWithXmlns(attributeName);
        }
        if (!prefixed && !declarations)
            return resolve(qualified, qualifiedColon, m_defaultNamespace, element);
        m_raw.clear();
        for (const XmlAttribute& attribute : m_attributes) {
            const QByteArrayView name = attribute.name.localName;
            const auto colon = static_cast<const char*>(std::memchr(name.data(), ':', size_t(name.size())));
            m_raw.push_back({name, attribute.value, colon ? colon - name.data() : -1});
        }
        return resolveNames(qualified, qualifiedColon, declarations, element);
    }

    // Takes the element's namespace declarations into scope and names the element and its other
    // attributes by namespace; false for what the scanner leaves to the parser of record (undeclared
    // prefixes, declarations that XML forbids, two attributes of the same expanded name).
    bool resolveNames(QByteArrayView qualified, qsizetype colon, bool declarations, XmlName& element)
    {
        const size_t depth = m_open.size() + 1;
        bool defaultDeclared = false;
        for (const RawAttribute& attribute : m_raw) {
            if (!declarations || !startsWithXmlns(attribute.name))
                continue;
            QByteArrayView prefix;
            if (attribute.name.size() > 5) {
                if (attribute.name[5] != ':')
                    continue; // a name such as xmlnsx is an attribute
                prefix = attribute.name.sliced(6);
                if (prefix == "xml" || prefix == "xmlns" || attribute.value.isEmpty())
                    return false;
            } else {
                defaultDeclared = true;
            }
            if (attribute.value == xmlNamespace || attribute.value == xmlnsNamespace)
                return false;
            m_bindings.push_back({prefix.toByteArray(), attribute.value.toByteArray(), depth});
        }
        if (defaultDeclared)
            updateDefaultNamespace();

        if (!resolve(qualified, colon, m_defaultNamespace, element))
            return false;
        m_attributes.clear();
        for (const RawAttribute& attribute : m_raw) {
            if (declarations && startsWithXmlns(attribute.name) &&
                (attribute.name.size() == 5 || attribute.name[5] == ':'))
                continue;
            XmlName resolved;
            if (!resolve(attribute.name, attribute.colon, {}, resolved))
                return false;
            if (!resolved.namespaceUri.isEmpty()) {
                for (const XmlAttribute& earlier : m_attributes) {
                    if (sameBytes(earlier.name.localName, resolved.localName) &&
                        sameBytes(earlier.name.namespaceUri, resolved.namespaceUri))
                        return false;
                }
            }
            m_attributes.push_back({resolved, attribute.value});
        }
        return true;
    }

    // A qualified name, whose colon is at `colon` (-1 when it has none), as namespace and local name; a
    // name without a prefix gets the given namespace.
    Q_ALWAYS_INLINE bool resolve(QByteArrayView qualified, qsizetype colon, QByteArrayView unprefixed,
                                 XmlName& resolved) const
    {
        if (colon < 0) {
            resolved = {unprefixed, qualified};
            return true;
        }
        return resolvePrefixed(qualified, colon, resolved);
    }
    Q_NEVER_INLINE bool resolvePrefixed(QByteArrayView qualified, qsizetype colon, XmlName& resolved) const
    {
        const QByteArrayView prefix = qualified.first(colon);
        resolved.localName = qualified.sliced(colon + 1);
        if (equals(prefix, "xml")) {
            resolved.namespaceUri = xmlNamespace; // bound without a declaration: xml:space
            return true;
        }
        if (equals(prefix, "xmlns"))
            return false;
        const std::optional<QByteArrayView> uri = lookUp(prefix);
        if (!uri)
            return false;
        resolved.namespaceUri = *uri;
        return true;
    }

    struct RawAttribute
    {
        QByteArrayView name;
        QByteArrayView value;
        qsizetype colon; // in the name, or -1
    };

    const uchar* m_begin;
    const uchar* m_p;
    const uchar* m_end;
    XmlEventHandler& m_handler;
    XmlArrivingDocument* m_arriving = nullptr;
    qsizetype m_releaseStep = 0;
    qsizetype m_colon = -1; // in the last name scanned
    bool m_aborted = false;
    QByteArray m_scratch;
    std::vector<RawAttribute> m_raw;
    std::vector<XmlAttribute> m_attributes;
    std::vector<QByteArray> m_decodedValues;
    std::vector<OpenElement> m_open;
    std::string m_openNames; // the names of the open elements, once copied out of the document
    std::vector<Binding> m_bindings;
    QByteArrayView m_defaultNamespace;
};

// A document read piece by piece into a window that keeps only what the scanner has not released.
// The window has room for the longest document, but only the pages in use are ever touched; it never
// moves, so that nothing moves while an element is scanned.
class StreamedDocument : public XmlArrivingDocument
{
public:
    StreamedDocument(const XmlRead& read, qint64 maximumSize)
        : m_read(read)
        , m_capacity(maximumSize + piece)
        , m_window(std::make_unique_for_overwrite<char[]>(size_t(m_capacity)))
    {
    }

    const char* data() const override { return m_window.get(); }
    qsizetype waitBeyond(qsizetype known) override
    {
        if (m_filled > known || m_ended)
            return m_filled;
        const qint64 room = m_capacity - m_filled;
        if (room <= 0)
            throw std::length_error("XML document longer than announced");
        const qint64 got = m_read(m_window.get() + m_filled, std::min(room, piece));
        m_ended = got == 0;
        m_filled += got;
        return m_filled;
    }
    bool release(qsizetype count) override
    {
        // A few pieces at a time, so that little is moved each time.
        if (count < releaseStep())
            return false;
        std::memmove(m_window.get(), m_window.get() + count, size_t(m_filled - count));
        m_filled -= count;
        return true;
    }

    qsizetype releaseStep() const override { return 4 * piece; }

private:
    static constexpr qint64 piece = 64 << 10;

    const XmlRead& m_read;
    const qint64 m_capacity;
    std::unique_ptr<char[]> m_window;
    qsizetype m_filled = 0;
    bool m_ended = false;
};

// A document read on a thread of its own, a few blocks ahead of the reads that take it: decoding the
// next blocks goes on while the bytes of those before are scanned. A block is handed over whole, so
// that the threads meet a few dozen times in a document of tens of megabytes. What the read throws
// comes out of the read that reaches it, after the bytes before it.
class ReadAhead
{
public:
    explicit ReadAhead(const XmlRead& read)
        : m_read(read)
    {
        for (Block& block : m_blocks)
            block.bytes = std::make_unique_for_overwrite<char[]>(blockSize);
        m_thread = std::thread([this] { decode(); });
    }
    ~ReadAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    qint64 read(char* buffer, qint64 max)
    {
        while (!m_ended && max > 0) {
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_taken < m_decoded; });
            }
            Block& block = m_blocks[m_taken % blockCount];
            if (block.used < block.size) {
                const qint64 count = std::min(max, block.size - block.used);
                std::memcpy(buffer, block.bytes.get() + block.used, size_t(count));
                block.used += count;
                return count;
            }
            if (block.error) {
                m_ended = true;
                std::rethrow_exception(block.error);
            }
            if (block.last) {
                m_ended = true;
                break;
            }
            {
                const std::lock_guard lock(m_mutex);
                ++m_taken;
            }
            m_changed.notify_all();
        }
        return 0;
    }

private:
    static constexpr qint64 blockSize = 1 << 20;
    static constexpr quint64 blockCount = 3;

    struct Block
    {
        std::unique_ptr<char[]> bytes;
        qint64 size = 0;
        qint64 used = 0; // by the reads
        bool last = false;
        std::exception_ptr error;
    };

    void decode()
    {
        for (bool last = false; !last;) {
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stopping || m_decoded - m_taken < blockCount; });
                if (m_stopping)
                    return;
            }
            // The reads touch no block beyond the first not yet taken.
            Block& block = m_blocks[m_decoded % blockCount];
            block.size = 0;
            block.used = 0;
            try {
                while (block.size < blockSize && !last) {
                    const qint64 got = m_read(block.bytes.get() + block.size, blockSize - block.size);
                    last = got == 0;
                    block.size += got;
                }
            } catch (...) {
                block.error = std::current_exception();
                last = true;
            }
            block.last = last;
            {
                const std::lock_guard lock(m_mutex);
                ++m_decoded;
            }
            m_changed.notify_all();
        }
    }

    const XmlRead& m_read; // called on the decoding thread only
    std::array<Block, blockCount> m_blocks;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    quint64 m_decoded = 0; // blocks filled, under the mutex
    quint64 m_taken = 0;   // blocks read through, under the mutex
    bool m_stopping = false;
    bool m_ended = false; // read only by the reads
    std::thread m_thread;
};

} // namespace

std::optional<XmlParseResult> scanPlainXml(XmlArrivingDocument& document, XmlEventHandler& handler)
{
    Scanner scanner(document, handler);
    if (!scanner.run())
        return std::nullopt;
    return scanner.aborted() ? XmlParseResult::aborted : XmlParseResult::finished;
}

std::optional<XmlParseResult> scanPlainXml(QByteArrayView document, XmlEventHandler& handler)
{
    Scanner scanner(document, handler);
    if (!scanner.run())
        return std::nullopt;
    return scanner.aborted() ? XmlParseResult::aborted : XmlParseResult::finished;
}

std::optional<XmlParseResult> scanPlainXml(const XmlRead& read, qint64 maximumSize, XmlEventHandler& handler)
{
    StreamedDocument document(read, maximumSize);
    return scanPlainXml(document, handler);
}

std::optional<XmlParseResult> scanPlainXmlReadingAhead(const XmlRead& read, qint64 maximumSize,
                                                       XmlEventHandler& handler)
{
    ReadAhead ahead(read);
    const XmlRead fromAhead = [&ahead](char* buffer, qint64 max) { return ahead.read(buffer, max); };
    StreamedDocument document(fromAhead, maximumSize);
    return scanPlainXml(document, handler);
}

} // namespace quorvane
