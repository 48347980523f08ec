#include "execution/XLSXReader.h"

#include "core/ParallelFor.h"
#include "execution/NumberFormat.h"
#include "execution/XmlEvents.h"
#include "execution/ZipArchive.h"

#include <QHash>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvane::XLSXReader {

namespace {

using Attributes = std::span<const XmlAttribute>;

const QString workbookPart = QStringLiteral("xl/workbook.xml");
const QString relationshipsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
const QString sharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
const QString stylesPart = QStringLiteral("xl/styles.xml");

// A decimal integer with an optional sign and nothing else; none when it does not fit.
std::optional<qint64> parseInteger(QByteArrayView text)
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
bool inSpreadsheetNamespace(QByteArrayView uri)
{
    return uri.isEmpty() || uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
           uri == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}
bool inPackageRelationshipsNamespace(QByteArrayView uri)
{
    return uri.isEmpty() || uri == "http://schemas.openxmlformats.org/package/2006/relationships";
}
bool inRelationshipsNamespace(QByteArrayView uri)
{
    return uri == "http://schemas.openxmlformats.org/officeDocument/2006/relationships" ||
           uri == "http://purl.oclc.org/ooxml/officeDocument/relationships";
}

// Whether the element is the SpreadsheetML element of that local name.
template <size_t N>
bool isElement(const XmlName& name, const char (&localName)[N])
{
    return equals(name.localName, localName) && inSpreadsheetNamespace(name.namespaceUri);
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
    if (!text.contains("_x"))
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
// left out, escapes decoded.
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
        if (isElement(name, "si"))
            strings.append(QString::fromUtf8(decodeEscapes(m_current)));
        else if (isElement(name, "t"))
            m_inText = false;
        else if (isElement(name, "rPh"))
            m_inPhonetic = false;
    }

    QStringList strings;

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

struct Cell
{
    qint32 row;
    qint32 column;
    qint32 style;       // -1 when absent or beyond any style sheet
    quint32 valueStart; // in SheetCells::values, which is never longer than a part
    quint32 valueLength;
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

// The rows and cells of one sheet part, the values collected in one buffer.
class SheetCells : public XmlEventHandler
{
public:
    void startElement(const XmlName& name, Attributes attributes) override
    {
        if (!inSpreadsheetNamespace(name.namespaceUri))
            return;
        const QByteArrayView local = name.localName;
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
            if (index < 0 || index >= maximumRows || qint64(rowStarts.size()) >= maximumRows ||
                parsed() >= budget) {
                abort();
                return;
            }
            m_nextRow = index + 1;
            rowStarts.push_back(qsizetype(cells.size()));
        }
    }
    void characters(QByteArrayView text) override
    {
        if (m_inValue && m_hasCurrent)
            values.append(text);
    }
    void endElement(const XmlName& name) override
    {
        if (!inSpreadsheetNamespace(name.namespaceUri))
            return;
        const QByteArrayView local = name.localName;
        if (equals(local, "c")) {
            if (m_hasCurrent && !rowStarts.empty()) {
                // Each cell widens the grid by one at least: more cells than the grid may hold
                // cannot give a grid within the limits.
                if (qint64(cells.size()) >= maximumCells || parsed() >= budget) {
                    abort();
                    return;
                }
                m_current.valueLength = quint32(values.size() - m_current.valueStart);
                cells.push_back(m_current);
            } else if (m_hasCurrent) {
                values.truncate(m_current.valueStart);
            }
            m_hasCurrent = false;
            m_inPhonetic = false;
        } else if (equals(local, "v") || equals(local, "t")) {
            m_inValue = false;
        } else if (equals(local, "rPh")) {
            m_inPhonetic = false;
        }
    }

    std::vector<Cell> cells;
    std::vector<qsizetype> rowStarts; // index in cells of each row's first cell
    QByteArray values;
    // How many cells and rows this part may hold, what the workbook's other sheets left.
    qint64 budget = maximumWorkbookCells;

    qint64 parsed() const { return qint64(cells.size() + rowStarts.size()); }

private:
    void startCell(Attributes attributes)
    {
        std::optional<CellPosition> position;
        if (const auto r = attributeValue(attributes, "r"))
            position = cellPosition(*r);
        if (!position) {
            const bool lastRowHasCell = !rowStarts.empty() && rowStarts.back() < qsizetype(cells.size());
            position = CellPosition{m_nextRow - 1, lastRowHasCell ? qint64(cells.back().column) + 1 : 0};
        }
        if (position->row < 0 || position->row >= maximumRows || position->column < 0 ||
            position->column >= maximumColumns) {
            abort();
            return;
        }
        if (m_hasCurrent)
            values.truncate(m_current.valueStart);
        m_current.row = int(position->row);
        m_current.column = int(position->column);
        const auto type = attributeValue(attributes, "t");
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
        const auto style = attributeValue(attributes, "s");
        const auto styleNumber = style ? parseInteger(*style) : std::nullopt;
        m_current.style =
            styleNumber && *styleNumber >= 0 && *styleNumber <= std::numeric_limits<qint32>::max()
                ? qint32(*styleNumber)
                : -1;
        m_current.valueStart = quint32(values.size());
        m_current.valueLength = 0;
        m_hasCurrent = true;
    }

    Cell m_current{};
    bool m_hasCurrent = false;
    bool m_inValue = false;
    bool m_inPhonetic = false; // in a phonetic reading, whose texts are not the cell's
    qint64 m_nextRow = 0;
};

struct SheetEntry
{
    QString name;
    QString path; // the archive entry of the sheet part
};

QByteArray readPart(const ZipArchive& archive, const QString& name)
{
    for (const ZipArchive::Entry& entry : archive.entries()) {
        if (entry.name == name) {
            QByteArray bytes = archive.contents(entry, maximumPartSize + 1);
            if (bytes.size() > maximumPartSize)
                throw Unreadable();
            return bytes;
        }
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

XmlNodes recordPart(const ZipArchive& archive, const QString& part, QList<QByteArray> wanted,
                    bool (*inNamespace)(QByteArrayView))
{
    XmlNodes nodes(std::move(wanted), inNamespace);
    if (parseXml(readPart(archive, part), nodes) != XmlParseResult::finished)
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
    QStringList sharedStrings;
    std::vector<NumberFormat> formats;
    bool uses1904 = false;
    bool decimalComma = false;
};

QString numberText(QByteArrayView value, bool decimalComma)
{
    if (decimalComma && value.contains('.') && parseNumber(value)) {
        QString text = QString::fromUtf8(value);
        text.replace(QLatin1Char('.'), QLatin1Char(','));
        return text;
    }
    return QString::fromUtf8(value);
}

QString cellText(const Cell& cell, const QByteArray& values, const CellContext& context)
{
    const QByteArrayView value(values.constData() + cell.valueStart, cell.valueLength);
    switch (cell.type) {
    case CellType::sharedString: {
        const auto index = parseInteger(value);
        return index && *index >= 0 && *index < context.sharedStrings.size()
                   ? context.sharedStrings.at(*index)
                   : QString();
    }
    case CellType::text:
        return QString::fromUtf8(decodeEscapes(value));
    case CellType::error:
        return QString::fromUtf8(value);
    case CellType::boolean:
        return equals(value, "1") ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
    case CellType::number:
        break;
    }
    if (cell.style >= 0 && cell.style < qint64(context.formats.size())) {
        const NumberFormat& format = context.formats[size_t(cell.style)];
        if (format.kind != NumberFormat::Kind::number) {
            if (const auto number = parseNumber(value)) {
                if (auto text = format.text(*number, context.uses1904))
                    return *text;
            }
        }
    }
    return numberText(value, context.decimalComma);
}

// Where each parsed row of a sheet lands in its grid, and the grid's size.
struct GridShape
{
    std::vector<qint64> targets; // the grid row of each parsed row
    qint64 rows = 0;
    qint64 width = 0;
};

qsizetype rowEnd(const SheetCells& sheet, size_t row)
{
    return row + 1 < sheet.rowStarts.size() ? sheet.rowStarts[row + 1] : qsizetype(sheet.cells.size());
}

// The size comes first, so that nothing is built for a grid beyond the limits. A row lands at the row
// number of its first cell, or right after the previous row when that is further down.
GridShape gridShape(const SheetCells& sheet)
{
    const size_t rowCount = sheet.rowStarts.size();
    GridShape shape;
    shape.targets.resize(rowCount);
    qint64 index = 0;
    for (size_t row = 0; row < rowCount; ++row) {
        const qsizetype begin = sheet.rowStarts[row];
        const qsizetype end = rowEnd(sheet, row);
        if (begin < end && sheet.cells[size_t(begin)].row > index)
            index = sheet.cells[size_t(begin)].row;
        shape.targets[row] = index++;
        qint64 rowWidth = 0;
        for (qsizetype i = begin; i < end; ++i)
            rowWidth = std::max<qint64>(sheet.cells[size_t(i)].column, rowWidth) + 1;
        shape.width = std::max(shape.width, rowWidth);
    }
    shape.rows = index;
    if (index > maximumRows || index * shape.width > maximumCells)
        throw Unreadable();
    return shape;
}

QList<QStringList> grid(const SheetCells& sheet, const GridShape& shape, const CellContext& context)
{
    const size_t rowCount = sheet.rowStarts.size();
    const std::vector<qint64>& targets = shape.targets;
    const qint64 width = shape.width;

    // Every row is padded to the widest; rows without a parsed row are empty. Large sheets are built
    // in ranges of rows on several threads.
    QList<QStringList> rows(shape.rows);
    QStringList* out = rows.data();
    forEachRange(qsizetype(rowCount), std::max<qint64>(20'000 / std::max<qint64>(width, 1), 1),
                 [&](int, qsizetype first, qsizetype last) {
                     for (qsizetype row = first; row < last; ++row) {
                         const qint64 target = targets[size_t(row)];
                         for (qint64 gap = row == 0 ? 0 : targets[size_t(row) - 1] + 1; gap < target; ++gap)
                             out[gap] = QStringList(width);
                         QStringList texts;
                         texts.reserve(width);
                         for (qsizetype i = sheet.rowStarts[size_t(row)]; i < rowEnd(sheet, size_t(row));
                              ++i) {
                             const Cell& cell = sheet.cells[size_t(i)];
                             while (texts.size() < cell.column)
                                 texts.append(QString());
                             texts.append(cellText(cell, sheet.values, context));
                         }
                         while (texts.size() < width)
                             texts.append(QString());
                         out[target] = std::move(texts);
                     }
                 });
    return rows;
}

SheetCells parseSheet(const QByteArray& xml, qint64 budget)
{
    SheetCells cells;
    cells.budget = budget;
    // Room for the cells of a sheet written as spreadsheet programs write them (never fewer than 20
    // bytes of XML a cell), so that the arrays are not copied as they grow.
    cells.cells.reserve(size_t(std::min<qint64>(xml.size() / 20, maximumCells)));
    cells.values.reserve(xml.size() / 8);
    if (parseXml(xml, cells) != XmlParseResult::finished)
        throw Unreadable();
    return cells;
}

const ZipArchive::Entry& partEntry(const ZipArchive& archive, const QString& name)
{
    for (const ZipArchive::Entry& entry : archive.entries()) {
        if (entry.name == name)
            return entry;
    }
    throw Unreadable();
}

// A part decoded on another thread into one buffer while the sheet scanner reads it. The buffer is
// sized from the entry's recorded size; when that proves too small the part is read again whole.
class ArrivingPart : public XmlArrivingDocument
{
public:
    enum class Outcome
    {
        complete,
        tooLarge,
        outgrown,
        failed
    };

    ArrivingPart(const ZipArchive& archive, const ZipArchive::Entry& entry)
        : m_reader(archive, entry)
    {
        const qint64 recorded =
            entry.method == 8 ? std::max<qint64>(entry.uncompressedSize, 0) : entry.compressedSize;
        // One byte above the recorded size to see the end; one above the limit to see a part too large.
        m_buffer = QByteArray(std::min(recorded, maximumPartSize) + 1, Qt::Uninitialized);
        m_thread = std::thread([this] { decode(); });
    }
    ~ArrivingPart() override { stop(); }

    const char* data() const override { return m_buffer.constData(); }
    qsizetype waitBeyond(qsizetype known) override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_filled > known || m_done; });
        return m_filled;
    }

    // Stops the decoding when it still runs and tells how it ended.
    Outcome stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        if (m_thread.joinable())
            m_thread.join();
        return m_outcome;
    }
    // After stop(): the error of a failed decoding.
    void rethrow() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }
    // After a complete decoding: the whole part.
    QByteArrayView whole() const { return QByteArrayView(m_buffer.constData(), m_filled); }

private:
    void decode()
    {
        constexpr qint64 step = 256 << 10;
        Outcome outcome = Outcome::complete;
        std::exception_ptr error;
        try {
            qint64 filled = 0;
            for (;;) {
                {
                    const std::lock_guard lock(m_mutex);
                    if (m_cancelled) {
                        outcome = Outcome::failed;
                        break;
                    }
                }
                const qint64 room = m_buffer.size() - filled;
                if (room == 0) {
                    outcome = m_buffer.size() > maximumPartSize ? Outcome::tooLarge : Outcome::outgrown;
                    break;
                }
                const qint64 got = m_reader.read(m_buffer.data() + filled, std::min(room, step));
                if (got == 0)
                    break;
                filled += got;
                const std::lock_guard lock(m_mutex);
                m_filled = filled;
                m_changed.notify_all();
            }
        } catch (...) {
            outcome = Outcome::failed;
            error = std::current_exception();
        }
        const std::lock_guard lock(m_mutex);
        m_outcome = outcome;
        m_error = error;
        m_done = true;
        m_changed.notify_all();
    }

    ZipArchive::EntryReader m_reader;
    QByteArray m_buffer;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    qsizetype m_filled = 0;
    bool m_done = false;
    bool m_cancelled = false;
    Outcome m_outcome = Outcome::failed;
    std::exception_ptr m_error;
};

// The cells of one sheet part. A large part is scanned while it is decoded.
SheetCells sheetCells(const ZipArchive& archive, const QString& part, qint64 budget)
{
    const ZipArchive::Entry& entry = partEntry(archive, part);
    if (entry.compressedSize < (256 << 10))
        return parseSheet(readPart(archive, part), budget);
    {
        ArrivingPart arriving(archive, entry);
        SheetCells cells;
        cells.budget = budget;
        const qint64 expected = std::min(entry.uncompressedSize, maximumPartSize);
        cells.cells.reserve(size_t(std::min<qint64>(expected / 20, maximumCells)));
        cells.values.reserve(expected / 8);
        const std::optional<XmlParseResult> scanned = scanPlainXml(arriving, cells);
        const ArrivingPart::Outcome outcome = arriving.stop();
        arriving.rethrow();
        if (outcome == ArrivingPart::Outcome::tooLarge || scanned == XmlParseResult::aborted)
            throw Unreadable();
        if (outcome == ArrivingPart::Outcome::complete) {
            if (scanned)
                return cells;
            // Outside what the scanner knows: the parser of record reads the part again.
            cells = SheetCells();
            cells.budget = budget;
            if (parseXmlWithStreamReader(arriving.whole(), cells) != XmlParseResult::finished)
                throw Unreadable();
            return cells;
        }
    }
    // The recorded size was too small: the part is read whole.
    return parseSheet(readPart(archive, part), budget);
}

// The shared strings (a table that does not parse is an error: its cells would come out wrong) and
// the number formats of the cell styles (a missing or damaged style sheet only loses the dates).
CellContext cellContext(const ZipArchive& archive)
{
    CellContext context;
    if (hasEntry(archive, sharedStringsPart)) {
        SharedStrings strings;
        if (parseXml(readPart(archive, sharedStringsPart), strings) != XmlParseResult::finished)
            throw Unreadable();
        context.sharedStrings = std::move(strings.strings);
    }
    QByteArray styles;
    try {
        styles = readPart(archive, stylesPart);
    } catch (const ZipArchive::Unreadable&) {
        return context;
    } catch (const Unreadable&) {
        return context;
    }
    CellStyles cellStyles;
    parseXml(styles, cellStyles);
    context.formats = cellStyles.formats();
    return context;
}

} // namespace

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
    const ZipArchive archive = ZipArchive::fromFile(path);
    const SheetList list = sheetList(archive);

    // The shared strings and styles are read while the sheets are unpacked and parsed.
    std::future<CellContext> pending =
        std::async(std::launch::async, [&archive] { return cellContext(archive); });
    std::vector<SheetCells> sheets;
    sheets.reserve(size_t(list.sheets.size()));
    qint64 budget = maximumWorkbookCells;
    for (const SheetEntry& sheet : list.sheets) {
        sheets.push_back(sheetCells(archive, sheet.path, budget));
        budget -= sheets.back().parsed();
    }
    std::vector<GridShape> shapes;
    shapes.reserve(sheets.size());
    qint64 gridCells = 0;
    for (const SheetCells& sheet : sheets) {
        shapes.push_back(gridShape(sheet));
        gridCells += shapes.back().rows * std::max<qint64>(shapes.back().width, 1);
    }
    if (gridCells > maximumWorkbookCells)
        throw Unreadable();
    CellContext context = pending.get();

    context.uses1904 = list.uses1904;
    context.decimalComma = decimalComma;

    QList<SpreadsheetTable> tables;
    tables.reserve(list.sheets.size());
    for (qsizetype i = 0; i < list.sheets.size(); ++i) {
        tables.append({list.sheets[i].name, grid(sheets[size_t(i)], shapes[size_t(i)], context)});
        sheets[size_t(i)] = SheetCells();
        shapes[size_t(i)] = GridShape();
    }

    return tables;
}

} // namespace quorvane::XLSXReader
