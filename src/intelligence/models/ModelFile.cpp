/*
 * Builds the list of three model files, from compiled-in entries or from a JSON file named in the
 * environment, and hands out references into it. The first use of an accessor settles which of the
 * two it is, and the choice holds until the process ends. The accessors pick entries by position,
 * so both ways of building must give the embedding, understanding and projector models in that
 * order.
 */
#include "ModelFile.h"

#include <QDebug>
#include <QFile>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace quorvane {

namespace {

// Has no final slash, so each repository path joined to it must begin with one.
const QString repository = QStringLiteral("https://huggingface.co");

// A server's base address always ends with a slash, so that the file's name is appended to it as
// one more path component.
QUrl withFinalSlash(QUrl base)
{
    // Resolving a relative name replaces whatever follows the last slash: with the base path
    // /models, a.gguf would become /a.gguf instead of /models/a.gguf.
    if (!base.path().endsWith(QLatin1Char('/')))
        base.setPath(base.path() + QLatin1Char('/'));
    return base;
}

ModelFile entry(const QUrl& server, const QString& name, const QString& repositoryPath, qint64 size,
                const QString& sha256)
{
    ModelFile file{name, {}, size, sha256};
    if (!server.isEmpty())
        file.sources.append(withFinalSlash(server).resolved(QUrl(name)));
    file.sources.append(QUrl(repository + repositoryPath));
    return file;
}

} // namespace

QList<ModelFile> ModelFile::catalogue(const QUrl& server)
{
    const QString embeddingName = QStringLiteral("embeddinggemma-2-Q8_0.gguf");
    // Shared by both pack files, so a change of revision calls for the sizes and digests of both
    // to be checked.
    const QString packRevision = QStringLiteral("/ggml-org/gemma-4-E2B-it-GGUF/resolve/"
                                                "b4243c156154b6dca9324415f8c7ccc098b4aed1/");
    const QString understandingName = QStringLiteral("gemma-4-E2B-it-Q4_0.gguf");
    const QString projectorName = QStringLiteral("mmproj-gemma-4-E2B-it-Q8_0.gguf");
    return {
        entry(server, embeddingName,
              QStringLiteral("/ggml-org/embeddinggemma-2-GGUF/resolve/"
                             "bfcd298762cc34d0357ece5ebdd31791a3a374d8/embeddinggemma-2-Q8_0.gguf"),
              309'855'456,
              QStringLiteral("2188ac1deca4b77dffefd603c2776a9d76d9d74ec01841392982ebb840b09135")),
        entry(server, understandingName, packRevision + understandingName, 2'841'481'184,
              QStringLiteral("8e30dff3ac4c8434c49a7036fa15564bdbb6044e42bf04550bf1a096ad7e6a52")),
        entry(server, projectorName, packRevision + projectorName, 557'368'064,
              QStringLiteral("9406f99c16d68cda4f1f0552192dcc99021ea1fc6d2fd50b1dc3ccf30d04b292")),
    };
}

QUrl ModelFile::builtInServer()
{
    // The macro must be a string literal. An empty one gives an empty QUrl, for which entry() adds
    // no server source.
    return QUrl(QStringLiteral(QUORVANE_MODEL_BASE_URL));
}

std::optional<QList<ModelFile>> ModelFile::readCatalogue(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Malformed JSON, or a root that is not an array, yields an empty array here and so fails the
    // count below.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonArray entries = document.array();
    if (entries.size() != 3)
        return std::nullopt;
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
    QList<ModelFile> files;
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        // Missing or wrongly typed values turn into empty strings or a size of -1, which the
        // checks below reject; an element that is no object fails the same way.
        ModelFile model{entry.value(QStringLiteral("name")).toString(),
                        {QUrl(entry.value(QStringLiteral("source")).toString())},
                        entry.value(QStringLiteral("size")).toInteger(-1),
                        entry.value(QStringLiteral("sha256")).toString()};
        // A name is a file of the model folder, never a path.
        const bool valid = !model.name.isEmpty() && !model.name.contains(QLatin1Char('/')) &&
                           model.name != "." && model.name != ".." && model.sources.first().isValid() &&
                           !model.sources.first().isRelative() && model.size > 0 &&
                           digest.match(model.sha256).hasMatch();
        // One bad entry rejects the whole catalogue, so a caller never gets a partial list.
        if (!valid)
            return std::nullopt;
        files.append(model);
    }
    return files;
}

namespace {
const QList<ModelFile>& builtInCatalogue()
{
    // Initialised once, even with several threads calling; later changes of the environment
    // variable have no effect, and references to the entries stay valid.
    static const QList<ModelFile> files = [] {
        const QString chosen = qEnvironmentVariable("QUORVANE_MODEL_CATALOGUE");
        if (!chosen.isEmpty()) {
            if (std::optional<QList<ModelFile>> replaced = ModelFile::readCatalogue(chosen))
                return *replaced;
            qWarning().noquote() << "QUORVANE_MODEL_CATALOGUE:" << chosen
                                 << "is no catalogue of three models; the built-in one is used";
        }
        return ModelFile::catalogue(ModelFile::builtInServer());
    }();
    return files;
}
} // namespace

const ModelFile& ModelFile::embedding()
{
    return builtInCatalogue().at(0);
}

const ModelFile& ModelFile::understanding()
{
    return builtInCatalogue().at(1);
}

const ModelFile& ModelFile::projector()
{
    return builtInCatalogue().at(2);
}

const QList<ModelFile>& ModelFile::pack()
{
    // Copies of the two entries, made at the first call.
    static const QList<ModelFile> files{understanding(), projector()};
    return files;
}

// Covers the same fields as operator==, so equal files hash alike; a field added to the struct can
// be left out here without breaking that. The order of the sources counts in both.
size_t qHash(const ModelFile& file, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, file.name);
    seed = combine(seed, file.sources.size());
    for (const QUrl& source : file.sources)
        seed = combine(seed, source);
    seed = combine(seed, file.size);
    return combine(seed, file.sha256);
}

} // namespace quorvane
