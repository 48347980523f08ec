#include "intelligence/extraction/RtfText.h"

#include <QByteArray>
#include <QSet>
#include <QStringDecoder>
#include <vector>

namespace quorvane {

namespace {

// Deeper groups share the state of the deepest one kept.
constexpr size_t deepestGroupKept = 1000;

struct GroupState
{
    bool skipped = false; // a destination whose text is not document text
    int unicodeSkip = 1;  // "\ucN": how many characters stand in for each "\uN"
};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const QSet<QByteArray>& skippedDestinations()
{
    static const QSet<QByteArray> names = {"fonttbl",
                                           "colortbl",
                                           "stylesheet",
                                           "info",
                                           "pict",
                                           "object",
                                           "objdata",
                                           "header",
                                           "headerl",
                                           "headerr",
                                           "headerf",
                                           "footer",
                                           "footerl",
                                           "footerr",
                                           "footerf",
                                           "fldinst",
                                           "themedata",
                                           "datastore",
                                           "latentstyles",
                                           "listtable",
                                           "listoverridetable",
                                           "rsidtbl",
                                           "generator",
                                           "xmlnstbl",
                                           "revtbl",
                                           "filetbl",
                                           "pgdsctbl",
                                           "nonshppict",
                                           "shpinst",
                                           "datafield",
                                           "colorschememapping",
                                           "mmathPr",
                                           "bkmkstart",
                                           "bkmkend",
                                           "footnote",
                                           "annotation",
                                           "atnid",
                                           "atnauthor",
                                           "template"};
    return names;
}

QString symbolFor(const QByteArray& word)
{
    if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row")
        return QStringLiteral("\n");
    if (word == "tab" || word == "cell")
        return QStringLiteral("\t");
    if (word == "emdash")
        return QStringLiteral("\u2014");
    if (word == "endash")
        return QStringLiteral("\u2013");
    if (word == "bullet")
        return QStringLiteral("\u2022");
    if (word == "lquote")
        return QStringLiteral("\u2018");
    if (word == "rquote")
        return QStringLiteral("\u2019");
    if (word == "ldblquote")
        return QStringLiteral("\u201C");
    if (word == "rdblquote")
        return QStringLiteral("\u201D");
    if (word == "emspace" || word == "enspace" || word == "qmspace")
        return QStringLiteral(" ");
    return {};
}

// Turns the document's bytes into text, one group at a time.
class RtfReader
{
public:
    explicit RtfReader(QByteArrayView document)
        : m_document(document)
        , m_decoder(QStringDecoder("windows-1252"))
    {
        m_groups.reserve(64);
    }

    QString read()
    {
        while (m_position < m_document.size()) {
            const char c = m_document[m_position++];
            if (c == '{') {
                flushBytes();
                if (m_groups.size() < deepestGroupKept)
                    m_groups.push_back(m_groups.empty() ? GroupState{} : m_groups.back());
                else
                    ++m_deeper;
                m_pendingSkip = 0;
            } else if (c == '}') {
                flushBytes();
                if (m_deeper > 0)
                    --m_deeper;
                else if (!m_groups.empty())
                    m_groups.pop_back();
                if (m_groups.empty())
                    break; // the end of the document
                m_pendingSkip = 0;
            } else if (c == '\\') {
                controlWord();
            } else if (c != '\r' && c != '\n') {
                byte(c);
            }
        }
        flushBytes();
        return m_text;
    }

private:
    GroupState& group() { return m_groups.empty() ? m_outside : m_groups.back(); }

    // A byte of text in the code page: a character for the count of "\uN" stand-ins too.
    void byte(char c)
    {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        if (!group().skipped)
            m_bytes.append(c);
    }

    void append(const QString& text)
    {
        flushBytes();
        if (!group().skipped)
            m_text.append(text);
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        m_text.append(m_decoder.isValid() ? m_decoder.decode(m_bytes) : QString::fromLatin1(m_bytes));
        m_bytes.clear();
    }

    void controlWord()
    {
        if (m_position >= m_document.size())
            return;
        const char first = m_document[m_position];
        if (!isLetter(first)) {
            ++m_position;
            controlSymbol(first);
            return;
        }
        const qsizetype start = m_position;
        while (m_position < m_document.size() && isLetter(m_document[m_position]) && m_position - start < 32)
            ++m_position;
        const QByteArray word = m_document.sliced(start, m_position - start).toByteArray();
        std::optional<long long> parameter;
        const qsizetype numberStart = m_position;
        if (m_position < m_document.size() && m_document[m_position] == '-')
            ++m_position;
        while (m_position < m_document.size() && isDigit(m_document[m_position]) &&
               m_position - numberStart < 11)
            ++m_position;
        if (m_position > numberStart && isDigit(m_document[m_position - 1]))
            parameter = m_document.sliced(numberStart, m_position - numberStart).toByteArray().toLongLong();
        else
            m_position = numberStart;
        if (m_position < m_document.size() && m_document[m_position] == ' ')
            ++m_position;
        keyword(word, parameter);
    }

    void controlSymbol(char symbol)
    {
        switch (symbol) {
        case '\\':
        case '{':
        case '}':
            byte(symbol);
            break;
        case '\'':
            if (m_position + 2 <= m_document.size()) {
                const int high = hexValue(m_document[m_position]);
                const int low = hexValue(m_document[m_position + 1]);
                if (high >= 0 && low >= 0) {
                    m_position += 2;
                    byte(char(high * 16 + low));
                }
            }
            break;
        case '~':
            consumeStandIn(QStringLiteral("\u00A0"));
            break;
        case '_':
            consumeStandIn(QStringLiteral("\u2011"));
            break;
        case '*':
            group().skipped = true; // an optional destination: none holds document text we read
            break;
        case '\r':
        case '\n':
            append(QStringLiteral("\n"));
            break;
        default:
            break; // "\-" (optional hyphen), "\:" and the like
        }
    }

    void consumeStandIn(const QString& text)
    {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        append(text);
    }

    void keyword(const QByteArray& word, std::optional<long long> parameter)
    {
        if (word == "u" && parameter) {
            long long value = *parameter;
            if (value < 0)
                value += 65536;
            if (value >= 0 && value <= 0xFFFF)
                append(QString(QChar(char16_t(value))));
            m_pendingSkip = group().unicodeSkip;
            return;
        }
        if (word == "uc" && parameter) {
            group().unicodeSkip = int(qBound(0LL, *parameter, 16LL));
            return;
        }
        if (word == "ansicpg" && parameter) {
            flushBytes();
            QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(*parameter)).constData());
            if (decoder.isValid())
                m_decoder = std::move(decoder);
            return;
        }
        if (word == "bin" && parameter) {
            // Binary data of the given length, never text.
            m_position += qBound(0LL, *parameter, qint64(m_document.size() - m_position));
            return;
        }
        if (skippedDestinations().contains(word)) {
            group().skipped = true;
            return;
        }
        const QString symbol = symbolFor(word);
        if (!symbol.isEmpty())
            append(symbol);
    }

    QByteArrayView m_document;
    qsizetype m_position = 0;
    std::vector<GroupState> m_groups;
    GroupState m_outside; // before the first group
    size_t m_deeper = 0;
    int m_pendingSkip = 0;
    QStringDecoder m_decoder;
    QByteArray m_bytes; // text bytes not yet decoded
    QString m_text;
};

} // namespace

QString rtfText(QByteArrayView document)
{
    if (!document.startsWith("{\\rtf"))
        return {};
    return RtfReader(document).read();
}

} // namespace quorvane
