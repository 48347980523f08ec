#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane {

// One of the three messages the assistant service answers, in its wire form: a CBOR array of the
// message's name followed by its arguments in order.
//   "vectorsForFilesAt:modelAt:packAt:"  file paths, embedding model path, understanding-pack paths
//   "nameForFileAt:packAt:language:"     file path, understanding-pack paths, language code
//   "vectorsForTexts:modelAt:"           texts, embedding model path
struct AssistantRequest
{
    enum class Kind
    {
        vectorsForFiles,
        nameForFile,
        vectorsForTexts,
    };

    Kind kind = Kind::vectorsForTexts;
    // The file paths, the one file path of a name, or the texts.
    QStringList items;
    // The embedding model (vectors only).
    QString model;
    // The understanding pack's files (files and names only; may be empty).
    QStringList pack;
    // The language of the name (names only).
    QString language;

    bool operator==(const AssistantRequest&) const = default;

    static AssistantRequest vectorsForFiles(const QStringList& files, const QString& model,
                                            const QStringList& pack);
    static AssistantRequest nameForFile(const QString& file, const QStringList& pack,
                                        const QString& language);
    static AssistantRequest vectorsForTexts(const QStringList& texts, const QString& model);

    QByteArray encode() const;
    // None when the bytes are not one of the three messages with arguments of the right types.
    static std::optional<AssistantRequest> decode(const QByteArray& bytes);
};

} // namespace quorvane
