/*
 * Turns a request into the list of frame payloads sent to the running instance, and turns such a
 * list back into a request or the first reason to refuse it. Both directions use the same protocol
 * line and word tables, so a word is written and recognised from a single entry. Encoding checks
 * nothing; the rules on counts, paths and bytes are applied when decoding. One bad path refuses
 * the whole request.
 */
#include "platform/network/InstanceRequest.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <utility>

namespace quorvane::platform {

namespace {

const QByteArray protocolLine = QByteArrayLiteral("quorvane 1");

// Scanned by both toFrames and fromFrames. A command without an entry here would be encoded
// without its word, and the reader would take the next frame for the command.
constexpr std::array<std::pair<InstanceRequest::Command, const char*>, 5> commandWords{{
    {InstanceRequest::Command::activate, "activer"},
    {InstanceRequest::Command::toggleRosette, "rosace"},
    {InstanceRequest::Command::toggleSearch, "chercher"},
    {InstanceRequest::Command::openPaths, "ouvrir"},
    {InstanceRequest::Command::refusePaths, "refuser"},
}};

constexpr std::array<std::pair<InstanceRequest::Refusal, const char*>, 4> refusalWords{{
    {InstanceRequest::Refusal::unreadableName, "nom-illisible"},
    {InstanceRequest::Refusal::tooManyPaths, "trop-de-chemins"},
    {InstanceRequest::Refusal::pathTooLong, "chemin-trop-long"},
    {InstanceRequest::Refusal::unknownFolder, "dossier-inconnu"},
}};

// An absolute path of named parts, none "." or "..": no empty part, no trailing slash.
bool isClean(const QByteArray& path)
{
    // The path must already start with "/", which fromFrames checks first: sliced(1) drops that
    // byte. "/a//b" gives "a", "" and "b" and fails on the empty part, as do "/a/" and "/" alone.
    const QList<QByteArray> parts = path.sliced(1).split('/');
    return std::none_of(parts.cbegin(), parts.cend(),
                        [](const QByteArray& part) { return part.isEmpty() || part == "." || part == ".."; });
}

} // namespace

QString describe(InstanceRequestError error)
{
    switch (error) {
    case InstanceRequestError::unknownVersion:
        return QStringLiteral("version du protocole inconnue");
    case InstanceRequestError::missingCommand:
        return QStringLiteral("commande absente");
    case InstanceRequestError::unknownCommand:
        return QStringLiteral("commande inconnue");
    case InstanceRequestError::unexpectedPaths:
        return QStringLiteral("chemins donnés à une commande qui n’en prend pas");
    case InstanceRequestError::noPaths:
        return QStringLiteral("aucun chemin à ouvrir");
    case InstanceRequestError::tooManyPaths:
        return QStringLiteral("trop de chemins");
    case InstanceRequestError::pathNotClean:
        return QStringLiteral("chemin illisible avec une partie vide, « . » ou « .. »");
    case InstanceRequestError::pathHasNul:
        return QStringLiteral("chemin contenant un octet nul");
    case InstanceRequestError::pathNotAbsolute:
        return QStringLiteral("chemin relatif");
    case InstanceRequestError::pathTooLong:
        return QStringLiteral("chemin trop long");
    }
    return {};
}

QList<QByteArray> InstanceRequest::toFrames() const
{
    QList<QByteArray> frames{protocolLine};
    for (const auto& [known, word] : commandWords) {
        if (known == command)
            frames.append(QByteArray(word));
    }
    // The refusal field holds a value in every request, so its word is written only for the
    // command that reads it.
    if (command == Command::refusePaths) {
        for (const auto& [known, word] : refusalWords) {
            if (known == refusal)
                frames.append(QByteArray(word));
        }
    }
    for (const QString& path : paths)
        frames.append(path.toUtf8());
    // Raw bytes, appended last: a list received as "/a", an undecodable path, "/b" is encoded
    // again as "/a", "/b", then the undecodable one.
    frames.append(unreadablePaths);
    return frames;
}

std::variant<InstanceRequest, InstanceRequestError>
InstanceRequest::fromFrames(const QList<QByteArray>& payloads)
{
    if (payloads.isEmpty() || payloads.first() != protocolLine)
        return InstanceRequestError::unknownVersion;
    if (payloads.size() < 2)
        return InstanceRequestError::missingCommand;
    InstanceRequest request;
    bool known = false;
    for (const auto& [command, word] : commandWords) {
        if (payloads[1] == word) {
            request.command = command;
            known = true;
        }
    }
    if (!known)
        return InstanceRequestError::unknownCommand;

    // Not negative, since at least two payloads are present here. For a refusal it counts the
    // frames after the command word, which must be exactly one.
    const qsizetype pathCount = payloads.size() - 2;
    if (request.command == Command::refusePaths) {
        for (const auto& [refusal, word] : refusalWords) {
            if (pathCount == 1 && payloads[2] == word) {
                request.refusal = refusal;
                return request;
            }
        }
        // A missing, extra or unrecognised refusal word all end here.
        return InstanceRequestError::unknownCommand;
    }
    if (request.command != Command::openPaths)
        return pathCount == 0 ? std::variant<InstanceRequest, InstanceRequestError>(request)
                              : InstanceRequestError::unexpectedPaths;
    if (pathCount == 0)
        return InstanceRequestError::noPaths;
    // 5000 paths pass and 5001 do not; checked before the reserve below, so the peer's count
    // cannot size a larger allocation.
    if (pathCount > maxPaths)
        return InstanceRequestError::tooManyPaths;
    request.paths.reserve(pathCount);
    for (qsizetype i = 2; i < payloads.size(); ++i) {
        const QByteArray& bytes = payloads[i];
        if (bytes.contains('\0'))
            return InstanceRequestError::pathHasNul;
        if (!bytes.startsWith('/'))
            return InstanceRequestError::pathNotAbsolute;
        // Counts bytes, not characters: "é" in UTF-8 takes two.
        if (bytes.size() > maxPathBytes)
            return InstanceRequestError::pathTooLong;
        // Stateless makes a sequence cut off at the end of the path an error, instead of being
        // held for a next call.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        // The QString type matters: decode returns a lazy object, and the conversion to QString
        // runs the decoding that hasError then reports on.
        const QString path = decoder.decode(bytes);
        if (!decoder.hasError()) {
            request.paths.append(path);
            continue;
        }
        // The selection link that carries the other paths holds them to its rule; these bytes travel
        // beside it and are held to the same rule here.
        if (!isClean(bytes))
            return InstanceRequestError::pathNotClean;
        request.unreadablePaths.append(bytes);
    }
    return request;
}

} // namespace quorvane::platform
