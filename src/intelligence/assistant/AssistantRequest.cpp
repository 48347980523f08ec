#include "intelligence/assistant/AssistantRequest.h"

#include <QCborArray>
#include <QCborValue>

namespace quorvane {

namespace {

const QString filesMessage = QStringLiteral("vectorsForFilesAt:modelAt:packAt:");
const QString nameMessage = QStringLiteral("nameForFileAt:packAt:language:");
const QString textsMessage = QStringLiteral("vectorsForTexts:modelAt:");

QCborArray strings(const QStringList& list)
{
    QCborArray array;
    for (const QString& item : list)
        array.append(item);
    return array;
}

std::optional<QStringList> strings(const QCborValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QCborValue& item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

} // namespace

AssistantRequest AssistantRequest::vectorsForFiles(const QStringList& files, const QString& model,
                                                   const QStringList& pack)
{
    return {Kind::vectorsForFiles, files, model, pack, {}};
}

AssistantRequest AssistantRequest::nameForFile(const QString& file, const QStringList& pack,
                                               const QString& language)
{
    return {Kind::nameForFile, {file}, {}, pack, language};
}

AssistantRequest AssistantRequest::vectorsForTexts(const QStringList& texts, const QString& model)
{
    return {Kind::vectorsForTexts, texts, model, {}, {}};
}

QByteArray AssistantRequest::encode() const
{
    QCborArray array;
    switch (kind) {
    case Kind::vectorsForFiles:
        array = {filesMessage, strings(items), model, strings(pack)};
        break;
    case Kind::nameForFile:
        array = {nameMessage, items.value(0), strings(pack), language};
        break;
    case Kind::vectorsForTexts:
        array = {textsMessage, strings(items), model};
        break;
    }
    return QCborValue(array).toCbor();
}

std::optional<AssistantRequest> AssistantRequest::decode(const QByteArray& bytes)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !value.isArray())
        return std::nullopt;
    const QCborArray array = value.toArray();
    const QString message = array.at(0).toString();
    if (message == filesMessage && array.size() == 4 && array.at(2).isString()) {
        const auto files = strings(array.at(1));
        const auto pack = strings(array.at(3));
        if (files && pack)
            return vectorsForFiles(*files, array.at(2).toString(), *pack);
    } else if (message == nameMessage && array.size() == 4 && array.at(1).isString() &&
               array.at(3).isString()) {
        if (const auto pack = strings(array.at(2)))
            return nameForFile(array.at(1).toString(), *pack, array.at(3).toString());
    } else if (message == textsMessage && array.size() == 3 && array.at(2).isString()) {
        if (const auto texts = strings(array.at(1)))
            return vectorsForTexts(*texts, array.at(2).toString());
    }
    return std::nullopt;
}

} // namespace quorvane
