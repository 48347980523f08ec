#pragma once

#include "intelligence/assistant/AssistantRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane {

// The service's answer to one request, in its wire form: a CBOR array of the reply's arguments in
// order, null for an absent one.
//   files: vector block, dimensions, name-only indexes, error text
//   name:  name, error text
//   texts: vector block, dimensions, error text
// The vector block holds count × dimensions little-endian 32-bit floats, row after row.
struct AssistantReply
{
    std::optional<QByteArray> vectors;
    qint64 dimensions = 0;
    std::optional<QList<qint64>> nameOnly;
    std::optional<QString> name;
    std::optional<QString> error;

    bool operator==(const AssistantReply&) const = default;

    static AssistantReply failure(const QString& error);
    // The error text of a service that cannot run the models on this processor, which lacks the
    // instruction sets named (ProcessorSupport), and the names read back from such a text (none for
    // any other text).
    static QString unsupportedProcessor(const QStringList& missing);
    static std::optional<QStringList> missingInstructions(const QString& error);
    // The block of the rows, each of `dimensions` floats.
    static QByteArray packVectors(const QList<QList<float>>& rows);

    // The arguments that a reply to that kind of request carries; the others are left out.
    QByteArray encode(AssistantRequest::Kind kind) const;
    // None when the bytes are not a reply of that kind with arguments of the right types.
    static std::optional<AssistantReply> decode(AssistantRequest::Kind kind, const QByteArray& bytes);
};

} // namespace quorvane
