#include "execution/spreadsheets/XLSXReader.h"

#include "core/ParallelFor.h"
#include "execution/spreadsheets/NumberFormat.h"
#include "execution/spreadsheets/XmlEvents.h"
#include "execution/spreadsheets/ZipArchive.h"
#include "platform/HugePageAllocator.h"

#include <QHash>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace quorvane::XLSXReader {

namespace {

using Attributes = std::span<const XmlAttribute>;

const QString workbookPart = QStringLiteral("xl/workbook.xml");
const QString relationshipsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
const QString sharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
const QString stylesPart = QStringLiteral("xl/styles.xml");

std::optional<qint64> parseSignedInteger(QByteArrayView text);

// A decimal integer with an optional sign and nothing else; none when it does not fit.
Q_ALWAYS_INLINE std::optional<qint64> parseInteger(QByteArrayView text)
{
    // Mostly a few digits, read inline: quicker than from_chars for the row and column numbers of
    // every cell. Eighteen digits cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return parseSignedInteger(text);
    qint64 value = 0;
    for (const char c : text) {
        const unsigned digit = unsigned(uchar(c)) - '0';
        if (digit > 9)
            return parseSignedInteger(text);
        value = value * 10 + digit;
    }
    return value;
}

// The same for any text, a sign or many digits among them.
Q_NEVER_INLINE std::optional<qint64> parseSignedInteger(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-')
            return std::nullopt;
    }
    qint64 value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// A floating-point number in the C locale's form, the whole text.
std::optional<double> parseNumber(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-' || *begin == '+')
            return std::nullopt;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (stop != end)
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return std::strtod(QByteArray(begin, end - begin).constData(), nullptr); // infinity or zero
    if (error != std::errc())
        return std::nullopt;
    return value;
}

// The namespaces of SpreadsheetML (transitional and strict), of package relationships, and of the
// relationship attributes (r:id); elements without a namespace are taken as SpreadsheetML too.
Q_ALWAYS_INLINE bool inSpreadsheetNamespace(QByteArrayView uri)
{
    return uri.isEmpty() || equals(uri, "http://schemas.openxmlformats.org/spreadsheetml/2006/main") ||
           equals(uri, "http://purl.oclc.org/ooxml/spreadsheetml/main");
}
bool inPackageRelationshipsNamespace(QByteArrayView uri)
{
    return uri.isEmpty() || equals(uri, "http://schemas.openxmlformats.org/package/2006/relationships");
}
bool inRelationshipsNamespace(QByteArrayView uri)
{
    return equals(uri, "http://schemas.openxmlformats.org/officeDocument/2006/relationships") ||
           equals(uri, "http://purl.oclc.org/ooxml/officeDocument/relationships");
}

// Whether the element is the SpreadsheetML element of that local name.
template <size_t N>
bool isElement(const XmlName& name, const char (&localName)[N])
{
    return equals(name.localName, localName) && inSpreadsheetNamespace(name.namespaceUri);
}

// Whether the text holds "_x", which may start an escape: looked for inline, since most texts are a
// few bytes, where the library's search costs more than the bytes it looks at.
bool mayHoldEscapes(QByteArrayView text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        p = static_cast<const char*>(std::memchr(p, '_', size_t(end - p)));
        if (!p || ++p == end)
            return false;
        if (*p == 'x')
            return true;
    }
    return false;
}

// The text with the escapes _xHHHH_ of SpreadsheetML strings decoded, as spreadsheet programs read
// them: those of characters that XML cannot carry (below U+0020, surrogates, U+FFFE and U+FFFF) and of
// the underscore, which escapes a literal _xHHHH_. Other sequences stand as written. A surrogate
// without its other half becomes U+FFFD.
QByteArray decodeEscapes(QByteArrayView text)
{
    const auto hexValue = [](QByteArrayView digits) -> int {
        int value = 0;
        for (const char c : digits) {
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return -1;
            value = value * 16 + digit;
        }
        return value;
    };
    // The code unit escaped at i, or -1 when no decoded escape starts there.
    const auto escapeAt = [&](qsizetype i) -> int {
        if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_')
            return -1;
        const int unit = hexValue(text.sliced(i + 2, 4));
        const bool decoded =
            unit >= 0 && (unit < 0x20 || unit == 0x5F || (unit >= 0xD800 && unit <= 0xDFFF) ||
                          unit == 0xFFFE || unit == 0xFFFF);
        return decoded ? unit : -1;
    };
    if (!mayHoldEscapes(text))
        return text.toByteArray();
    QByteArray decoded;
    decoded.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype i = text.indexOf('_'); i >= 0; i = text.indexOf('_', i)) {
        const int unit = escapeAt(i);
        if (unit < 0) {
            ++i;
            continue;
        }
        decoded.append(text.sliced(copied, i - copied));
        i += 7;
        char16_t units[2] = {char16_t(unit), 0};
        qsizetype count = 1;
        if (QChar::isHighSurrogate(char32_t(unit))) {
            const int low = escapeAt(i);
            if (low >= 0 && QChar::isLowSurrogate(char32_t(low))) {
                units[1] = char16_t(low);
                count = 2;
                i += 7;
            } else {
                units[0] = QChar::ReplacementCharacter;
            }
        } else if (QChar::isLowSurrogate(char32_t(unit))) {
            units[0] = QChar::ReplacementCharacter;
        }
        decoded.append(QStringView(units, count).toUtf8());
        copied = i;
    }
    decoded.append(text.sliced(copied));
    return decoded;
}

// The attributes of every element with one of the wanted local names in the part's namespace, in
// document order. Attributes without a namespace are recorded by their local name, relationship
// attributes as r:id; those of other namespaces are left out.
class XmlNodes : public XmlEventHandler
{
public:
    using Element = QHash<QByteArray, QByteArray>;

    XmlNodes(QList<QByteArray> wanted, bool (*inNamespace)(QByteArrayView))
        : m_wanted(std::move(wanted))
        , m_inNamespace(inNamespace)
    {
    }
    void startElement(const XmlName& name, Attributes attributes) override
    {
        if (!m_inNamespace(name.namespaceUri))
            return;
        for (const QByteArray& wanted : m_wanted) {
            if (name.localName == wanted) {
                Element element;
                for (const XmlAttribute& attribute : attributes) {
                    QByteArray key;
                    if (attribute.name.namespaceUri.isEmpty())
                        key = attribute.name.localName.toByteArray();
                    else if (inRelationshipsNamespace(attribute.name.namespaceUri))
                        key = "r:" + attribute.name.localName.toByteArray();
                    else
                        continue;
                    if (!element.contains(key))
                        element.insert(key, attribute.value.toByteArray());
                }
                found[wanted].append(element);
                return;
            }
        }
    }

    QHash<QByteArray, QList<Element>> found;

private:
    QList<QByteArray> m_wanted;
    bool (*m_inNamespace)(QByteArrayView);
};

// The shared-string table: a rich-text string is the concatenation of its runs, phonetic readings
// left out, escapes decoded. The strings are kept one after the other in one buffer (a table of
// many short strings takes a fraction of the memory of as many QString).
class SharedStrings : public XmlEventHandler
{
public:
    void startElement(const XmlName& name, Attributes) override
    {
        if (isElement(name, "si"))
            m_current.clear();
        else if (isElement(name, "t"))
            m_inText = !m_inPhonetic;
        else if (isElement(name, "rPh"))
            m_inPhonetic = true;
    }
    void characters(QByteArrayView text) override
    {
        if (m_inText)
            m_current.append(text);
    }
    void endElement(const XmlName& name) override
    {
        if (isElement(name, "si")) {
            texts.append(mayHoldEscapes(m_current) ? decodeEscapes(m_current) : m_current);
            ends.push_back(quint32(texts.size()));
        } else if (isElement(name, "t"))
            m_inText = false;
        else if (isElement(name, "rPh"))
            m_inPhonetic = false;
    }

    QByteArray texts;
    std::vector<quint32> ends; // where each string ends in texts (a part holds far less than 4 GiB)

private:
    QByteArray m_current;
    bool m_inText = false;
    bool m_inPhonetic = false;
};

// The number format of every cell style.
class CellStyles : public XmlEventHandler
{
public:
    void startElement(const XmlName& name, Attributes attributes) override
    {
        if (isElement(name, "numFmt")) {
            const auto id = attributeValue(attributes, "numFmtId");
            const auto code = attributeValue(attributes, "formatCode");
            if (id && code) {
                if (const auto number = parseInteger(*id))
                    m_customFormats.insert(*number, QString::fromUtf8(*code));
            }
        } else if (isElement(name, "cellXfs")) {
            m_inCellStyles = true;
        } else if (isElement(name, "xf") && m_inCellStyles) {
            const auto id = attributeValue(attributes, "numFmtId");
            m_styles.push_back(id ? parseInteger(*id).value_or(0) : 0);
        }
    }
    void endElement(const XmlName& name) override
    {
        if (isElement(name, "cellXfs"))
            m_inCellStyles = false;
    }

    std::vector<NumberFormat> formats() const
    {
        std::vector<NumberFormat> formats;
        formats.reserve(m_styles.size());
        for (const qint64 id : m_styles) {
            if (NumberFormat::isBuiltInDateOrTime(id))
                formats.push_back(NumberFormat::builtIn(id));
            else if (const auto code = m_customFormats.constFind(id); code != m_customFormats.cend())
                formats.push_back(NumberFormat::fromCode(*code));
            else
                formats.push_back({});
        }
        return formats;
    }

private:
    QHash<qint64, QString> m_customFormats;
    std::vector<qint64> m_styles;
    bool m_inCellStyles = false;
};

enum class CellType : quint8
{
    number,
    sharedString,
    text,
    error,
    boolean
};

// One parsed cell, 16 bytes: a sheet at the limits holds ten million of them.
struct Cell
{
    quint32 valueStart; // in SheetCells::values, which is never longer than a part
    quint32 valueLength;
    qint32 style; // -1 when absent or beyond any style sheet
    quint16 column;
    CellType type;
};

struct CellPosition
{
    qint64 row;
    qint64 column;
};

// A reference such as AB12: the leading letters give the column (A is 0, AA is 26), the integer after
// them the row counted from 1.
std::optional<CellPosition> cellPosition(QByteArrayView reference)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    qint64 column = 0;
    qsizetype i = 0;
    const qsizetype size = reference.size();
    for (; i < size; ++i) {
        const uchar c = uchar(reference[i]);
        qint64 digit;
        if (c >= 'A' && c <= 'Z') {
            digit = c - 'A' + 1;
        } else if (c >= 'a' && c <= 'z') {
            digit = c - 'a' + 1;
        } else if (c >= 0x80) {
            // A letter outside A to Z counts as a column too large to count; any other character
            // ends the letters.
            const QString rest = QString::fromUtf8(reference.sliced(i));
            if (rest.isEmpty() || !rest.at(0).isLetter())
                break;
            column = largest;
            const qsizetype length = rest.at(0).isHighSurrogate() ? 2 : 1;
            i += QStringView(rest).first(length).toUtf8().size() - 1;
            continue;
        } else {
            break;
        }
        column = column > (largest - digit) / 26 ? largest : column * 26 + digit;
    }
    if (i == 0 || i == size)
        return std::nullopt;
    const auto number = parseInteger(reference.sliced(i));
    if (!number)
        return std::nullopt;
    return CellPosition{*number - 1, column - 1};
}

// Where a parsed row starts among the cells, and the row number of its first cell (the numbers of
// its other cells do not matter).
struct ParsedRow
{
    quint32 firstCell;
    qint32 firstCellRow; // -1 when the row has no cell
};

// The cells, rows and values of a sheet part, reserved whole before it is read: their memory is
// aligned on huge pages. The values are appended to at every cell: a string is faster there than a
// QByteArray.
using Cells = std::vector<Cell, platform::HugePageAllocator<Cell>>;
using Rows = std::vector<ParsedRow, platform::HugePageAllocator<ParsedRow>>;
using Values = std::basic_string<char, std::char_traits<char>, platform::HugePageAllocator<char>>;

// The rows and cells of one sheet part, the values collected in one buffer. The sheets of a workbook
// are parsed side by side and count their cells and rows in one total, which may not reach the
// workbook's limit. Spreadsheet programs write the cells in the order of their references; a cell
// written out of that order (a row after a row below it, a column left of the cell before it, a
// reference repeated, or a row other than that of its row element) turns the sheet over to placing
// every cell by its reference, which placeByReference() does once the part is read.
class SheetCells : public XmlEventHandler
{
public:
    SheetCells() = default;
    SheetCells(std::atomic<qint64>* workbookParsed, std::stop_token stop)
        : m_workbookParsed(workbookParsed)
        , m_stop(std::move(stop))
    {
    }

    void startElement(const XmlName& name, Attributes attributes) override
    {
        // Only names of one or three letters matter here: the others (is, sheetData…) are passed over
        // before their namespace is compared.
        const QByteArrayView local = name.localName;
        if ((local.size() != 1 && local.size() != 3) || !inSpreadsheetNamespace(name.namespaceUri))
            return;
        if (equals(local, "c")) {
            startCell(attributes);
        } else if (equals(local, "v") || equals(local, "t")) {
            m_inValue = m_hasCurrent && !m_inPhonetic;
        } else if (equals(local, "rPh")) {
            m_inPhonetic = true;
        } else if (equals(local, "row")) {
            const auto r = attributeValue(attributes, "r");
            const auto number = r ? parseInteger(*r) : std::nullopt;
            const qint64 index = number ? *number - 1 : m_nextRow;
            // More row elements than a sheet has rows cannot give a grid within the limits.
            if (index < 0 || index >= maximumRows || qint64(rows.size()) >= maximumRows || !mayAddOne() ||
                m_stop.stop_requested()) {
                abort();
                return;
            }
            m_nextRow = index + 1;
            rows.push_back({quint32(cells.size()), -1});
            countOne();
        }
    }
    // Sorts the cells of a sheet written out of order by their references, the last written of those
    // with the same reference standing, into one parsed row for each row that has cells (rows without
    // cells are then left out). A sheet written in order is left as it is.
    void placeByReference()
    {
        if (!m_placedByReference)
            return;
        const auto key = [this](quint32 cell) { return std::pair(cellRows[cell], cells[cell].column); };
        std::vector<quint32> order(cells.size());
        std::iota(order.begin(), order.end(), quint32(0));
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return key(a) < key(b); });
        Cells placed;
        placed.reserve(cells.size());
        Rows placedRows;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i + 1 < order.size() && key(order[i]) == key(order[i + 1]))
                continue;
            const qint32 row = cellRows[order[i]];
            if (placedRows.empty() || placedRows.back().firstCellRow != row)
                placedRows.push_back({quint32(placed.size()), row});
            placed.push_back(cells[order[i]]);
        }
        cells = std::move(placed);
        rows = std::move(placedRows);
        cellRows = {};
        m_placedByReference = false;
    }
    void characters(QByteArrayView text) override
    {
        if (m_inValue && m_hasCurrent)
            values.append(text.data(), size_t(text.size()));
    }
    void endElement(const XmlName& name) override
    {
        const QByteArrayView local = name.localName;
        if ((local.size() != 1 && local.size() != 3) || !inSpreadsheetNamespace(name.namespaceUri))
            return;
        if (equals(local, "c")) {
            if (m_hasCurrent && !rows.empty()) {
                // Each cell widens the grid by one at least: more cells than the grid may hold
                // cannot give a grid within the limits.
                if (qint64(cells.size()) >= maximumCells || !mayAddOne()) {
                    abort();
                    return;
                }
                m_current.valueLength = quint32(values.size() - m_current.valueStart);
                const bool firstOfRow = rows.back().firstCell == cells.size();
                if (!m_placedByReference && !goesInOrder(firstOfRow))
                    startPlacingByReference();
                if (firstOfRow)
                    rows.back().firstCellRow = m_currentRow;
                if (m_placedByReference)
                    cellRows.push_back(m_currentRow);
                cells.push_back(m_current);
                countOne();
            } else if (m_hasCurrent) {
                values.resize(m_current.valueStart);
            }
            m_hasCurrent = false;
            m_inPhonetic = false;
        } else if (equals(local, "v") || equals(local, "t")) {
            m_inValue = false;
        } else if (equals(local, "rPh")) {
            m_inPhonetic = false;
        } else if (equals(local, "row") && !rows.empty()) {
            // The grid row this row element takes when the sheet is in order (see gridShape).
            m_gridRows = std::max<qint64>(m_gridRows, rows.back().firstCellRow) + 1;
        }
    }

    // The cells of parsed row `row`.
    std::span<const Cell> cellsOf(size_t row) const
    {
        const size_t end = row + 1 < rows.size() ? rows[row + 1].firstCell : cells.size();
        return std::span<const Cell>(cells).subspan(rows[row].firstCell, end - rows[row].firstCell);
    }
    qint64 parsed() const { return qint64(cells.size() + rows.size()); }

    Cells cells;
    Rows rows;
    Values values;
    // The row of each cell, once the sheet is placed by reference (empty otherwise).
    std::vector<qint32> cellRows;

private:
    // Whether the current cell lands where its reference puts it when the cells are laid out in the
    // order they were written: in a row below the rows before, or right of the cell before it in the
    // same row.
    bool goesInOrder(bool firstOfRow) const
    {
        if (firstOfRow)
            return m_currentRow >= m_gridRows;
        return m_currentRow == rows.back().firstCellRow && m_current.column > cells.back().column;
    }
    void startPlacingByReference()
    {
        m_placedByReference = true;
        cellRows.reserve(cells.capacity());
        for (size_t row = 0; row < rows.size(); ++row)
            cellRows.insert(cellRows.end(), cellsOf(row).size(), rows[row].firstCellRow);
    }

    bool mayAddOne() const
    {
        return (m_workbookParsed ? m_workbookParsed->load(std::memory_order_relaxed) + m_unpublished
                                 : parsed()) < maximumWorkbookCells;
    }
    // Cells and rows are added to the workbook's total a few thousand at a time: an atomic addition
    // for each would cost a good part of parsing the cell.
    void countOne()
    {
        if (m_workbookParsed && ++m_unpublished == 4096)
            publishCount();
    }

public:
    // Adds what this sheet counted since the last time to the workbook's total.
    void publishCount()
    {
        if (m_workbookParsed && m_unpublished > 0)
            m_workbookParsed->fetch_add(m_unpublished, std::memory_order_relaxed);
        m_unpublished = 0;
    }

private:
    void startCell(Attributes attributes)
    {
        // The attributes r, t and s without a namespace, the first of each, in one pass.
        std::optional<QByteArrayView> reference;
        std::optional<QByteArrayView> type;
        std::optional<QByteArrayView> style;
        for (const XmlAttribute& attribute : attributes) {
            const QByteArrayView local = attribute.name.localName;
            if (local.size() != 1 || !attribute.name.namespaceUri.isEmpty())
                continue;
            std::optional<QByteArrayView>* found = local[0] == 'r'   ? &reference
                                                   : local[0] == 't' ? &type
                                                   : local[0] == 's' ? &style
                                                                     : nullptr;
            if (found && !*found)
                *found = attribute.value;
        }
        std::optional<CellPosition> position;
        if (reference)
            position = cellPosition(*reference);
        if (!position) {
            const bool lastRowHasCell = !rows.empty() && rows.back().firstCell < cells.size();
            position = CellPosition{m_nextRow - 1, lastRowHasCell ? qint64(cells.back().column) + 1 : 0};
        }
        if (position->row < 0 || position->row >= maximumRows || position->column < 0 ||
            position->column >= maximumColumns) {
            abort();
            return;
        }
        if (m_hasCurrent)
            values.resize(m_current.valueStart);
        m_currentRow = qint32(position->row);
        m_current.column = quint16(position->column);
        if (!type)
            m_current.type = CellType::number;
        else if (equals(*type, "s"))
            m_current.type = CellType::sharedString;
        else if (equals(*type, "inlineStr") || equals(*type, "str"))
            m_current.type = CellType::text;
        else if (equals(*type, "e"))
            m_current.type = CellType::error;
        else if (equals(*type, "b"))
            m_current.type = CellType::boolean;
        else
            m_current.type = CellType::number;
        const auto styleNumber = style ? parseInteger(*style) : std::nullopt;
        m_current.style =
            styleNumber && *styleNumber >= 0 && *styleNumber <= std::numeric_limits<qint32>::max()
                ? qint32(*styleNumber)
                : -1;
        m_current.valueStart = quint32(values.size());
        m_current.valueLength = 0;
        m_hasCurrent = true;
    }

    std::atomic<qint64>* m_workbookParsed = nullptr;
    qint64 m_unpublished = 0; // counted and not yet in the workbook's total
    std::stop_token m_stop;
    Cell m_current{};
    qint32 m_currentRow = 0;
    bool m_hasCurrent = false;
    bool m_inValue = false;
    bool m_inPhonetic = false; // in a phonetic reading, whose texts are not the cell's
    qint64 m_nextRow = 0;
    qint64 m_gridRows = 0; // rows taken by the row elements ended so far, in order
    bool m_placedByReference = false;
};

struct SheetEntry
{
    QString name;
    QString path; // the archive entry of the sheet part
};

// The entry of a part: the first of that name.
const ZipArchive::Entry& partEntry(const ZipArchive& archive, const QString& name)
{
    for (const ZipArchive::Entry& entry : archive.entries()) {
        if (entry.name == name)
            return entry;
    }
    throw Unreadable();
}

bool hasEntry(const ZipArchive& archive, const QString& name)
{
    for (const ZipArchive::Entry& entry : archive.entries()) {
        if (entry.name == name)
            return true;
    }
    return false;
}

// Reads a part piece by piece as it is decoded; a part that unpacks to more than maximumPartSize
// bytes is refused.
XmlRead partReader(const ZipArchive& archive, const ZipArchive::Entry& entry)
{
    struct Progress
    {
        Progress(const ZipArchive& archive, const ZipArchive::Entry& entry)
            : reader(archive, entry)
        {
        }
        ZipArchive::EntryReader reader;
        qint64 total = 0;
    };
    auto progress = std::make_shared<Progress>(archive, entry);
    return [progress](char* buffer, qint64 max) {
        // One byte beyond the limit tells a part at the limit from a larger one.
        const qint64 got =
            progress->reader.read(buffer, std::min(max, maximumPartSize + 1 - progress->total));
        progress->total += got;
        if (progress->total > maximumPartSize)
            throw Unreadable();
        return got;
    };
}

// The most bytes that reading a part can give: one beyond the limit, or fewer when its data cannot
// hold that many.
qint64 largestPart(const ZipArchive::Entry& entry)
{
    return std::min(maximumPartSize + 1, ZipArchive::largestContent(entry));
}

// Parses a part with both parsers as needed (see parseXml).
template <class Handler>
XmlParseResult parsePart(const ZipArchive& archive, const ZipArchive::Entry& entry, Handler& handler)
{
    return parseXml([&] { return partReader(archive, entry); }, largestPart(entry), handler);
}

XmlNodes recordPart(const ZipArchive& archive, const QString& part, QList<QByteArray> wanted,
                    bool (*inNamespace)(QByteArrayView))
{
    XmlNodes nodes(std::move(wanted), inNamespace);
    if (parsePart(archive, partEntry(archive, part), nodes) != XmlParseResult::finished)
        throw Unreadable();
    return nodes;
}

struct SheetList
{
    QList<SheetEntry> sheets;
    bool uses1904 = false;
};

SheetList sheetList(const ZipArchive& archive)
{
    const XmlNodes workbook =
        recordPart(archive, workbookPart, {"sheet", "workbookPr"}, inSpreadsheetNamespace);
    const XmlNodes relationships =
        recordPart(archive, relationshipsPart, {"Relationship"}, inPackageRelationshipsNamespace);
    QHash<QByteArray, QString> targets;
    for (const XmlNodes::Element& relationship : relationships.found.value("Relationship")) {
        const auto id = relationship.constFind("Id");
        const auto target = relationship.constFind("Target");
        if (id == relationship.cend() || target == relationship.cend() || targets.contains(*id))
            continue;
        const QString text = QString::fromUtf8(*target);
        targets.insert(*id,
                       text.startsWith(QLatin1Char('/')) ? text.sliced(1) : QStringLiteral("xl/") + text);
    }
    SheetList list;
    for (const XmlNodes::Element& sheet : workbook.found.value("sheet")) {
        const auto name = sheet.constFind("name");
        const auto id = sheet.constFind("r:id");
        if (name == sheet.cend() || id == sheet.cend() || !targets.contains(*id))
            continue;
        list.sheets.append({QString::fromUtf8(decodeEscapes(*name)), targets.value(*id)});
    }
    if (list.sheets.isEmpty())
        throw Unreadable();
    const QList<XmlNodes::Element> properties = workbook.found.value("workbookPr");
    if (!properties.isEmpty()) {
        const QByteArray date1904 = properties.first().value("date1904");
        list.uses1904 = date1904 == "1" || date1904 == "true";
    }
    return list;
}

// What the grid texts need besides the cells.
struct CellContext
{
    QByteArray sharedTexts;
    std::vector<quint32> sharedEnds;
    std::vector<NumberFormat> formats;
    bool uses1904 = false;
    bool decimalComma = false;

    QByteArrayView sharedString(qint64 index) const
    {
        const quint32 start = index == 0 ? 0 : sharedEnds[size_t(index) - 1];
        return QByteArrayView(sharedTexts).sliced(start, sharedEnds[size_t(index)] - start);
    }
};

// The text of a cell in UTF-8, as the grid and the CSV text give it but for one thing: a leading
// byte order mark is still there (QString::fromUtf8 drops it). It lies in the values, the shared
// strings or `scratch`.
QByteArrayView cellBytes(const Cell& cell, const Values& values, const CellContext& context,
                         QByteArray& scratch)
{
    const QByteArrayView value(values.data() + cell.valueStart, cell.valueLength);
    switch (cell.type) {
    case CellType::sharedString: {
        const auto index = parseInteger(value);
        return index && *index >= 0 && *index < qint64(context.sharedEnds.size())
                   ? context.sharedString(*index)
                   : QByteArrayView();
    }
    case CellType::text:
        if (!mayHoldEscapes(value))
            return value;
        scratch = decodeEscapes(value);
        return scratch;
    case CellType::error:
        return value;
    case CellType::boolean:
        return equals(value, "1") ? QByteArrayView("VRAI") : QByteArrayView("FAUX");
    case CellType::number:
        break;
    }
    if (cell.style >= 0 && cell.style < qint64(context.formats.size())) {
        const NumberFormat& format = context.formats[size_t(cell.style)];
        if (format.kind != NumberFormat::Kind::number) {
            if (const auto number = parseNumber(value)) {
                if (format.text(*number, context.uses1904, scratch))
                    return scratch;
            }
        }
    }
    if (context.decimalComma && value.contains('.') && parseNumber(value)) {
        scratch = value.toByteArray().replace('.', ',');
        return scratch;
    }
    return value;
}

QString cellText(const Cell& cell, const Values& values, const CellContext& context, QByteArray& scratch)
{
    return QString::fromUtf8(cellBytes(cell, values, context, scratch));
}

// Where each parsed row of a sheet lands in its grid, and the grid's size.
struct GridShape
{
    std::vector<qint64> targets; // the grid row of each parsed row
    qint64 rows = 0;
    qint64 width = 0;
};

// The size comes first, so that nothing is built for a grid beyond the limits. A row lands at the row
// number of its first cell, or right after the previous row when that is further down.
GridShape gridShape(const SheetCells& sheet)
{
    const size_t rowCount = sheet.rows.size();
    GridShape shape;
    shape.targets.resize(rowCount);
    qint64 index = 0;
    for (size_t row = 0; row < rowCount; ++row) {
        if (sheet.rows[row].firstCellRow > index)
            index = sheet.rows[row].firstCellRow;
        shape.targets[row] = index++;
        qint64 rowWidth = 0;
        for (const Cell& cell : sheet.cellsOf(row))
            rowWidth = std::max<qint64>(cell.column, rowWidth) + 1;
        shape.width = std::max(shape.width, rowWidth);
    }
    shape.rows = index;
    if (index > maximumRows || index * shape.width > maximumCells)
        throw Unreadable();
    return shape;
}

// Parsed rows per range when a sheet's rows are spread over several threads.
qsizetype rowsPerRange(const GridShape& shape)
{
    return std::max<qint64>(20'000 / std::max<qint64>(shape.width, 1), 1);
}

QList<QStringList> grid(const SheetCells& sheet, const GridShape& shape, const CellContext& context)
{
    const std::vector<qint64>& targets = shape.targets;
    const qint64 width = shape.width;

    // Every row is padded to the widest; rows without a parsed row are empty.
    QList<QStringList> rows(shape.rows);
    QStringList* out = rows.data();
    forEachRange(qsizetype(sheet.rows.size()), rowsPerRange(shape),
                 [&](int, qsizetype first, qsizetype last) {
                     QByteArray scratch;
                     for (qsizetype row = first; row < last; ++row) {
                         const qint64 target = targets[size_t(row)];
                         for (qint64 gap = row == 0 ? 0 : targets[size_t(row) - 1] + 1; gap < target; ++gap)
                             out[gap] = QStringList(width);
                         QStringList texts;
                         texts.reserve(width);
                         for (const Cell& cell : sheet.cellsOf(size_t(row))) {
                             while (texts.size() < cell.column)
                                 texts.append(QString());
                             texts.append(cellText(cell, sheet.values, context, scratch));
                         }
                         while (texts.size() < width)
                             texts.append(QString());
                         out[target] = std::move(texts);
                     }
                 });
    return rows;
}

// Bytes appended to a buffer that doubles when full: much quicker than QByteArray::append for the
// many short fields of a CSV text. It starts over in the allocation of a buffer handed to it, when
// that buffer is not shared: the pages of a fresh one cost more to map than the text written in them.
class ByteSink
{
public:
    explicit ByteSink(QByteArray reused = {})
        : m_bytes(std::move(reused))
    {
        m_bytes.resize(m_bytes.capacity());
        m_begin = m_bytes.data();
        m_end = m_begin;
    }
    void append(QByteArrayView bytes)
    {
        // An empty field may have no data at all, and the buffer none yet: memcpy takes no null.
        if (bytes.isEmpty())
            return;
        makeRoom(bytes.size());
        std::memcpy(m_end, bytes.data(), size_t(bytes.size()));
        m_end += bytes.size();
    }
    void append(char c)
    {
        makeRoom(1);
        *m_end++ = c;
    }
    QByteArray take() &&
    {
        m_bytes.truncate(m_end - m_begin);
        return std::move(m_bytes);
    }

private:
    void makeRoom(qsizetype more)
    {
        const qsizetype used = m_end - m_begin;
        if (m_bytes.size() - used >= more)
            return;
        m_bytes.resize(std::max({m_bytes.size() * 2, used + more, qsizetype(64 << 10)}));
        m_begin = m_bytes.data();
        m_end = m_begin + used;
    }

    QByteArray m_bytes;
    char* m_begin = nullptr;
    char* m_end = nullptr;
};

// The CSV text of the grid rows of parsed rows first to last (with the empty rows before each), in
// UTF-8: what SpreadsheetTable::csvText writes for them, encoded.
QByteArray csvRows(const SheetCells& sheet, const GridShape& shape, const CellContext& context,
                   char separator, qsizetype first, qsizetype last, QByteArray reused)
{
    // The bytes that make a field quoted, in a table: one look-up a byte rather than four comparisons.
    std::array<bool, 256> quoted{};
    for (const char c : {separator, '"', '\n', '\r'})
        quoted[uchar(c)] = true;
    const auto needsQuotes = [&quoted](QByteArrayView field) {
        for (const char c : field) {
            if (quoted[uchar(c)])
                return true;
        }
        return false;
    };
    ByteSink out(std::move(reused));
    const auto endRow = [&](qint64 fields) {
        for (; fields < shape.width; ++fields) {
            if (fields > 0)
                out.append(separator);
        }
        out.append(QByteArrayView("\r\n"));
    };
    QByteArray scratch;
    for (qsizetype row = first; row < last; ++row) {
        const qint64 target = shape.targets[size_t(row)];
        for (qint64 gap = row == 0 ? 0 : shape.targets[size_t(row) - 1] + 1; gap < target; ++gap)
            endRow(0);
        qint64 fields = 0;
        for (const Cell& cell : sheet.cellsOf(size_t(row))) {
            for (; fields < cell.column; ++fields) {
                if (fields > 0)
                    out.append(separator);
            }
            if (fields++ > 0)
                out.append(separator);
            QByteArrayView text = cellBytes(cell, sheet.values, context, scratch);
            // Compared inline: the library's startsWith is a call for every field.
            if (text.size() >= 3 && text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF')
                text = text.sliced(3); // as QString::fromUtf8 reads it
            if (!needsQuotes(text)) {
                out.append(text);
                continue;
            }
            out.append('"');
            for (qsizetype quote = text.indexOf('"'); quote >= 0; quote = text.indexOf('"')) {
                out.append(text.first(quote + 1));
                out.append('"');
                text = text.sliced(quote + 1);
            }
            out.append(text);
            out.append('"');
        }
        endRow(fields);
    }
    return std::move(out).take();
}

// The cells of one sheet part. When the fast scanner gives up, what it counted is taken back from the
// workbook's total before the parser of record starts again.
SheetCells sheetCells(const ZipArchive& archive, const QString& part, std::atomic<qint64>& workbookParsed,
                      const std::stop_token& stop)
{
    const ZipArchive::Entry& entry = partEntry(archive, part);
    const auto prepared = [&] {
        SheetCells cells(&workbookParsed, stop);
        // Room for the cells and rows of a sheet written as spreadsheet programs write them (never
        // fewer than 20 bytes of XML a cell or row) and for all its values (never more bytes than the
        // part's), so that the arrays are not copied as they grow. Pages of the room left unused are never
        // touched.
        const qint64 expected = std::clamp<qint64>(entry.uncompressedSize, 0, maximumPartSize);
        cells.cells.reserve(size_t(std::min<qint64>(expected / 20, maximumCells)));
        cells.rows.reserve(size_t(std::min<qint64>(expected / 20, maximumRows)));
        cells.values.reserve(size_t(expected));
        return cells;
    };
    SheetCells cells = prepared();
    std::optional<XmlParseResult> result =
        scanPlainXmlReadingAhead(partReader(archive, entry), largestPart(entry), cells);
    cells.publishCount();
    if (!result) {
        workbookParsed -= cells.parsed();
        cells = prepared();
        result = parseXmlWithStreamReader(partReader(archive, entry), cells);
        cells.publishCount();
    }
    if (*result != XmlParseResult::finished)
        throw Unreadable();
    cells.placeByReference();
    return cells;
}

// The shared strings (a table that does not parse is an error: its cells would come out wrong) and
// the number formats of the cell styles (a missing or damaged style sheet only loses the dates).
CellContext cellContext(const ZipArchive& archive)
{
    CellContext context;
    if (hasEntry(archive, sharedStringsPart)) {
        SharedStrings strings;
        if (parsePart(archive, partEntry(archive, sharedStringsPart), strings) != XmlParseResult::finished)
            throw Unreadable();
        context.sharedTexts = std::move(strings.texts);
        context.sharedEnds = std::move(strings.ends);
    }
    try {
        CellStyles cellStyles;
        parsePart(archive, partEntry(archive, stylesPart), cellStyles);
        context.formats = cellStyles.formats();
    } catch (const ZipArchive::Unreadable&) {
    } catch (const Unreadable&) {
    }
    return context;
}

} // namespace

struct Workbook::Data
{
    QList<SheetEntry> sheets;
    std::vector<SheetCells> cells;
    std::vector<GridShape> shapes;
    CellContext context;
};

Workbook::Workbook(const Path& path, bool decimalComma)
    : m_data(std::make_unique<Data>())
{
    const ZipArchive archive = ZipArchive::fromFile(path);
    SheetList list = sheetList(archive);
    Data& data = *m_data;
    data.sheets = std::move(list.sheets);

    // The sheets, and the shared strings and styles, are unpacked and parsed side by side. A part
    // that a failure elsewhere stopped early ends quietly: the failure is the one to report.
    const qsizetype sheetCount = data.sheets.size();
    data.cells.resize(size_t(sheetCount));
    std::atomic<qint64> workbookParsed{0};
    parallelFor(sheetCount + 1, parallelWorkers(4), [&](qsizetype index, int, std::stop_token stop) {
        try {
            if (index == sheetCount)
                data.context = cellContext(archive);
            else
                data.cells[size_t(index)] =
                    sheetCells(archive, data.sheets[index].path, workbookParsed, stop);
        } catch (const Unreadable&) {
            if (!stop.stop_requested())
                throw;
        }
    });
    // Sheets parsed at the same time may together pass the limit that each saw unreached.
    if (workbookParsed > maximumWorkbookCells)
        throw Unreadable();

    data.shapes.reserve(size_t(sheetCount));
    qint64 gridCells = 0;
    for (const SheetCells& sheet : data.cells) {
        data.shapes.push_back(gridShape(sheet));
        gridCells += data.shapes.back().rows * std::max<qint64>(data.shapes.back().width, 1);
    }
    if (gridCells > maximumWorkbookCells)
        throw Unreadable();
    data.context.uses1904 = list.uses1904;
    data.context.decimalComma = decimalComma;
}

Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const SheetEntry& sheet : m_data->sheets)
        names.append(sheet.name);
    return names;
}

SpreadsheetTable Workbook::table(qsizetype sheet) const
{
    const Data& data = *m_data;
    return {data.sheets[sheet].name,
            grid(data.cells[size_t(sheet)], data.shapes[size_t(sheet)], data.context)};
}

QList<QByteArray> Workbook::csvText(qsizetype sheet, bool semicolon) const
{
    QList<QByteArray> pieces;
    csvText(sheet, semicolon, [&pieces](const QByteArray& piece) { pieces.append(piece); });
    return pieces;
}

void Workbook::csvText(qsizetype sheet, bool semicolon,
                       const std::function<void(const QByteArray&)>& write) const
{
    const Data& data = *m_data;
    const SheetCells& cells = data.cells[size_t(sheet)];
    const GridShape& shape = data.shapes[size_t(sheet)];
    if (shape.rows == 0) {
        write(QByteArray("\r\n"));
        return;
    }
    // Rounds of a few ranges of rows, the ranges of a round on several threads, each written to a
    // piece of its own; a round's pieces are handed over before the next round starts, whose ranges
    // are written over them.
    const qsizetype rowCount = qsizetype(cells.rows.size());
    const qsizetype perRange = rowsPerRange(shape);
    const qsizetype perRound = 8 * perRange;
    QList<QByteArray> pieces(parallelWorkers(4));
    QByteArray* piece = pieces.data();
    for (qsizetype start = 0; start < rowCount; start += perRound) {
        const int ranges = forEachRange(
            std::min(perRound, rowCount - start), perRange, [&](int range, qsizetype first, qsizetype last) {
                piece[range] = csvRows(cells, shape, data.context, semicolon ? ';' : ',', start + first,
                                       start + last, std::move(piece[range]));
            });
        for (int range = 0; range < ranges; ++range)
            write(piece[range]);
    }
}

QStringList sheetNames(const Path& path)
{
    const ZipArchive archive = ZipArchive::fromFile(path);
    QStringList names;
    for (const SheetEntry& sheet : sheetList(archive).sheets)
        names.append(sheet.name);
    return names;
}

QList<SpreadsheetTable> read(const Path& path, bool decimalComma)
{
    const Workbook workbook(path, decimalComma);
    const qsizetype count = workbook.sheetNames().size();
    QList<SpreadsheetTable> tables;
    tables.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        tables.append(workbook.table(i));
    return tables;
}

} // namespace quorvane::XLSXReader
