#pragma once

#include "core/Path.h"
#include "intelligence/assistant/AssistantClient.h"
#include "intelligence/usual/EmbeddingService.h"

#include <QList>
#include <QString>
#include <stop_token>

namespace quorvane {

// The one door through which files and short texts become vectors: a client of the assistant bound
// to the embedding model file and, when the language-model pack is installed, to the pack's files
// (files are then described through the pack before they are embedded). Its identity names the model
// and the pack state, so that vectors cached under another model or pack state are never mixed in.
//
// An immutable value, copied freely. Each call is an exchange of its own with the service, so calls
// may run on several threads at once; they block (run them on a worker thread) and end at once,
// throwing AssistantClient::Cancelled, when the stop token given at construction is triggered.
// Every AssistantClient::Failure reaches the caller unchanged.
class Embedder final : public EmbeddingService
{
public:
    // `modelDigest` is the embedding model's expected SHA-256 (64 lowercase hexadecimal characters);
    // nothing else of the model, nor the pack files' names, enters the identity.
    Embedder(AssistantClient client, const QString& modelDigest, const Path& model, const QList<Path>& pack,
             std::stop_token stop = {});

    // The digest, "/2", then "+comprendre" when at least one pack file was given.
    static QString identityOf(const QString& modelDigest, bool withPack);

    QString identity() const override { return m_identity; }
    // The assistant's vectors for the files, with the pack, unchanged.
    FileVectors files(const QList<Path>& files) const override;
    // One vector per text, in order; the pack is not used for texts.
    std::vector<Vector> texts(const QStringList& texts) const override;

private:
    AssistantClient m_client;
    QString m_identity;
    Path m_model;
    QList<Path> m_pack;
    std::stop_token m_stop;
};

} // namespace quorvane
