/*
 * Turns the service's reply into a CBOR array and back. The array carries no field names or kind,
 * so encode() and decode() must be given the same request kind and agree on the order of the
 * elements. Absent values travel as null. A missing processor feature travels inside the ordinary
 * error text, marked by a prefix that unsupportedProcessor() writes and missingInstructions()
 * recognises.
 */
#include "intelligence/assistant/AssistantReply.h"

#include <QCborArray>
#include <QCborValue>
#include <QtEndian>

namespace quorvane {

namespace {

using RequestKind = AssistantRequest::Kind;

template <typename T, typename Convert>
QCborValue optional(const std::optional<T>& value, Convert convert)
{
    return value ? convert(*value) : QCborValue(nullptr);
}

QCborValue bytes(const QByteArray& value)
{
    return QCborValue(value);
}

QCborValue text(const QString& value)
{
    return QCborValue(value);
}

QCborValue integers(const QList<qint64>& values)
{
    QCborArray array;
    for (qint64 value : values)
        array.append(value);
    return array;
}

// Reads one optional argument: null stands for an absent one; false when the type is wrong.
template <typename T>
bool read(const QCborValue& value, std::optional<T>& into);

template <>
bool read(const QCborValue& value, std::optional<QByteArray>& into)
{
    if (value.isByteArray())
        into = value.toByteArray();
    return value.isNull() || value.isByteArray();
}

template <>
bool read(const QCborValue& value, std::optional<QString>& into)
{
    if (value.isString())
        into = value.toString();
    return value.isNull() || value.isString();
}

// The list is built apart and stored only when every item is an integer, so a wrong item leaves
// the target as it was.
template <>
bool read(const QCborValue& value, std::optional<QList<qint64>>& into)
{
    if (value.isNull())
        return true;
    if (!value.isArray())
        return false;
    QList<qint64> list;
    for (const QCborValue& item : value.toArray()) {
        if (!item.isInteger())
            return false;
        list.append(item.toInteger());
    }
    into = list;
    return true;
}

const QString unsupportedProcessorPrefix = QStringLiteral("unsupported processor, lacking: ");

} // namespace

QString AssistantReply::unsupportedProcessor(const QStringList& missing)
{
    // The names are separated by spaces, and missingInstructions() splits at them, so a name must
    // not contain a space.
    return unsupportedProcessorPrefix + missing.join(QLatin1Char(' '));
}

std::optional<QStringList> AssistantReply::missingInstructions(const QString& error)
{
    // An error without the prefix gives none, which differs from an empty list: the prefix with
    // nothing after it gives a list without names.
    if (!error.startsWith(unsupportedProcessorPrefix))
        return std::nullopt;
    return error.sliced(unsupportedProcessorPrefix.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

AssistantReply AssistantReply::failure(const QString& error)
{
    AssistantReply reply;
    reply.error = error;
    return reply;
}

QByteArray AssistantReply::packVectors(const QList<QList<float>>& rows)
{
    QByteArray block;
    for (const QList<float>& row : rows) {
        // Each row is written right behind the one before: with two rows of 3 floats, the second
        // starts at byte 12 and the block ends at 24. Row lengths are not stored, so a reader can
        // split the block only if all rows are equally long.
        const qsizetype at = block.size();
        block.resize(at + row.size() * qsizetype(sizeof(float)));
        qToLittleEndian<float>(row.constData(), row.size(), block.data() + at);
    }
    return block;
}

QByteArray AssistantReply::encode(RequestKind kind) const
{
    QCborArray array;
    // A change to the order or number of elements here needs the same change in decode(), which
    // refuses an array of another size.
    switch (kind) {
    case RequestKind::vectorsForFiles:
        array = {optional(vectors, bytes), dimensions, optional(nameOnly, integers), optional(error, text)};
        break;
    case RequestKind::nameForFile:
        array = {optional(name, text), optional(error, text)};
        break;
    case RequestKind::vectorsForTexts:
        array = {optional(vectors, bytes), dimensions, optional(error, text)};
        break;
    }
    return QCborValue(array).toCbor();
}

std::optional<AssistantReply> AssistantReply::decode(RequestKind kind, const QByteArray& bytes)
{
    QCborParserError parsing;
    const QCborValue value = QCborValue::fromCbor(bytes, &parsing);
    if (parsing.error != QCborError::NoError || !value.isArray())
        return std::nullopt;
    const QCborArray array = value.toArray();
    AssistantReply reply;
    bool fits = false;
    switch (kind) {
    case RequestKind::vectorsForFiles:
        // The size is tested first, so the elements read after it exist. The number of dimensions
        // must be an integer even when the vectors are null.
        fits = array.size() == 4 && read(array.at(0), reply.vectors) && array.at(1).isInteger() &&
               read(array.at(2), reply.nameOnly) && read(array.at(3), reply.error);
        break;
    case RequestKind::nameForFile:
        fits = array.size() == 2 && read(array.at(0), reply.name) && read(array.at(1), reply.error);
        break;
    case RequestKind::vectorsForTexts:
        fits = array.size() == 3 && read(array.at(0), reply.vectors) && array.at(1).isInteger() &&
               read(array.at(2), reply.error);
        break;
    }
    if (!fits)
        return std::nullopt;
    // A name reply carries no dimensions: its element 1 is the error, so the field is left at its
    // initial value.
    if (kind != RequestKind::nameForFile)
        reply.dimensions = array.at(1).toInteger();
    return reply;
}

} // namespace quorvane
