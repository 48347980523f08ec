#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace quorvane {

// One downloadable model file: its name in the model folder, the addresses it can be fetched from
// (tried in order), its exact size and the SHA-256 digest the complete file must have.
//
// The catalogue holds the embedding model and the pack (the language model and its multimodal
// projector), each pinned to one revision of the public model repository. When the build sets a base
// address for our own download server, each entry's first source is that base followed by the
// file's name, and the repository comes second.
struct ModelFile
{
    QString name;
    QList<QUrl> sources;
    qint64 size = 0;
    QString sha256; // 64 lowercase hexadecimal characters

    friend bool operator==(const ModelFile&, const ModelFile&) = default;

    static const ModelFile& embedding();
    static const ModelFile& understanding();
    static const ModelFile& projector();
    // The language model, then its projector.
    static const QList<ModelFile>& pack();

    // The base address of our download server that this build was given, empty when none was.
    static QUrl builtInServer();
    // The three entries (embedding, understanding, projector) with `server` as the first source of
    // each, or with the repository only when `server` is empty: what the entries above are built from.
    static QList<ModelFile> catalogue(const QUrl& server);
    // The three entries of a catalogue file that replaces the built-in one (a private mirror, or a
    // test's own server): a JSON array, in the order above, of objects {"name", "source", "size",
    // "sha256"}. None when the file cannot be read or is not exactly that; the application names it
    // in QUORVANE_MODEL_CATALOGUE.
    static std::optional<QList<ModelFile>> readCatalogue(const QString& path);
};

// Feeds the name, the number of sources and each source, the size and the digest, in that order.
size_t qHash(const ModelFile& file, size_t seed = 0);

} // namespace quorvane
