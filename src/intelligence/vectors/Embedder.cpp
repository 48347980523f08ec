#include "intelligence/vectors/Embedder.h"

namespace quorvane {

Embedder::Embedder(AssistantClient client, const QString& modelDigest, const Path& model,
                   const QList<Path>& pack, std::stop_token stop)
    : m_client(std::move(client))
    , m_identity(identityOf(modelDigest, !pack.isEmpty()))
    , m_model(model)
    , m_pack(pack)
    , m_stop(std::move(stop))
{
}

QString Embedder::identityOf(const QString& modelDigest, bool withPack)
{
    return modelDigest + QStringLiteral("/2") + (withPack ? QStringLiteral("+comprendre") : QString());
}

FileVectors Embedder::files(const QList<Path>& files) const
{
    return m_client.fileVectors(files, m_model, m_pack, m_stop);
}

std::vector<Vector> Embedder::texts(const QStringList& texts) const
{
    return toVectors(m_client.textVectors(texts, m_model, m_stop));
}

} // namespace quorvane
