/*
 * Checks the catalogue of model files: the entries built into the program with their sources, the
 * equality and hash of an entry, and the reading of a catalogue from a JSON file. The catalogue
 * has a fixed order that the tests index into: the embedding file at 0, then the language model
 * and its projector, which together make the pack. A function ending in `_data` supplies the rows
 * that the test of the same name then fetches one by one. No network is used: sources are only
 * compared as text or as URLs.
 */
#include "intelligence/models/ModelFile.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvane;

class TestModelFile : public QObject
{
    Q_OBJECT
private slots:
    void packListsTheLanguageModelThenItsProjector();
    void sources_data();
    void sources();
    void builtInEntriesFollowTheBuildsServer();
    void equalityAndHashFollowTheOrderOfSources();
    void catalogueFile_data();
    void catalogueFile();
};

void TestModelFile::packListsTheLanguageModelThenItsProjector()
{
    const QList<ModelFile>& pack = ModelFile::pack();
    QCOMPARE(pack, (QList<ModelFile>{ModelFile::understanding(), ModelFile::projector()}));
    QCOMPARE(pack.at(0).name, QStringLiteral("gemma-4-E2B-it-Q4_0.gguf"));
    QCOMPARE(pack.at(1).name, QStringLiteral("mmproj-gemma-4-E2B-it-Q8_0.gguf"));
    // Only the sum of the two sizes is pinned, so replacing either pack file means updating this
    // number as well as the name above.
    QCOMPARE(pack.at(0).size + pack.at(1).size, Q_INT64_C(3'398'849'248));
    QCOMPARE(ModelFile::embedding().name, QStringLiteral("embeddinggemma-2-Q8_0.gguf"));
    QCOMPARE(ModelFile::embedding().size, Q_INT64_C(309'855'456));
}

void TestModelFile::sources_data()
{
    QTest::addColumn<QUrl>("server");
    QTest::addColumn<QString>("first");
    // An empty `first` tells sources() to expect one source for each file instead of two.
    QTest::newRow("no server: the repository only") << QUrl() << QString();
    QTest::newRow("server with its final slash") << QUrl(QStringLiteral("https://models.example/modeles/"))
                                                 << QStringLiteral("https://models.example/modeles/");
    // Same expected prefix as the row above: without the slash being added, the file's name would
    // run straight on from `modeles`.
    QTest::newRow("server without it") << QUrl(QStringLiteral("https://models.example/modeles"))
                                       << QStringLiteral("https://models.example/modeles/");
}

// Every source ends with the file's name; the repository's is pinned to a commit and reached over
// HTTPS; a server given at build time comes first.
void TestModelFile::sources()
{
    QFETCH(QUrl, server);
    QFETCH(QString, first);
    // A branch name such as `main` where the forty hexadecimal digits stand would not match. The
    // single group captures the last part of the path, compared below with the entry's own name.
    const QRegularExpression pinned(
        QStringLiteral("^https://huggingface\\.co/ggml-org/[^/]+-GGUF/resolve/[0-9a-f]{40}/([^/]+)$"));
    const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
    const QList<ModelFile> files = ModelFile::catalogue(server);
    QCOMPARE(files.size(), 3);
    for (const ModelFile& file : files) {
        QVERIFY2(digest.match(file.sha256).hasMatch(), qPrintable(file.sha256));
        // With a server there are two sources, the server's and then the repository's, so last()
        // is the repository's in both cases.
        QCOMPARE(file.sources.size(), first.isEmpty() ? 1 : 2);
        if (!first.isEmpty())
            QCOMPARE(file.sources.first().toString(), first + file.name);
        const QRegularExpressionMatch match = pinned.match(file.sources.last().toString());
        QVERIFY2(match.hasMatch(), qPrintable(file.sources.last().toString()));
        QCOMPARE(match.captured(1), file.name);
    }
    // Both pack files come from one revision.
    QCOMPARE(files.at(1).sources.last().adjusted(QUrl::RemoveFilename),
             files.at(2).sources.last().adjusted(QUrl::RemoveFilename));
}

void TestModelFile::builtInEntriesFollowTheBuildsServer()
{
    // Equality covers the sources too, so an accessor that left out the build's server, or put it
    // in another place, would differ here.
    const QList<ModelFile> files = ModelFile::catalogue(ModelFile::builtInServer());
    QCOMPARE(ModelFile::embedding(), files.at(0));
    QCOMPARE(ModelFile::understanding(), files.at(1));
    QCOMPARE(ModelFile::projector(), files.at(2));
}

void TestModelFile::equalityAndHashFollowTheOrderOfSources()
{
    // A server is given so that the entry has two sources to swap; with the repository alone there
    // would be only one.
    const ModelFile file =
        ModelFile::catalogue(QUrl(QStringLiteral("https://models.example/modeles/"))).at(0);
    ModelFile swapped = file;
    std::swap(swapped.sources[0], swapped.sources[1]);
    QVERIFY(file != swapped);
    // Unequal values may share a hash in general. For this fixed pair they must not, which a hash
    // that combined the sources without regard to their order would fail.
    QVERIFY(qHash(file) != qHash(swapped));
    QCOMPARE(qHash(ModelFile(file)), qHash(file));
    ModelFile otherDigest = file;
    // Changes one digit and keeps the length: `0` becomes `1`, anything else becomes `0`, so the
    // result differs whatever the digest starts with.
    otherDigest.sha256[0] = QLatin1Char(otherDigest.sha256[0] == QLatin1Char('0') ? '1' : '0');
    QVERIFY(file != otherDigest);
}

namespace {

const QByteArray digest = QByteArray(64, 'a');

// The defaults make a valid entry, so a row overrides just the field it wants wrong. `size` goes
// in without quotation marks and is therefore a JSON number.
QByteArray entry(const QByteArray& name, const QByteArray& source = "http://127.0.0.1:4000/m",
                 const QByteArray& size = "10", const QByteArray& sha = digest)
{
    return "{\"name\": \"" + name + "\", \"source\": \"" + source + "\", \"size\": " + size +
           ", \"sha256\": \"" + sha + "\"}";
}

} // namespace

void TestModelFile::catalogueFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("read");
    // These two stay valid in each row that uses them: where a third entry is wrong, it alone must
    // make the whole file refused.
    const QByteArray two = entry("a.gguf") + ", " + entry("b.gguf");
    QTest::newRow("three entries") << "[" + two + ", " + entry("c.gguf") + "]" << true;
    QTest::newRow("two entries") << "[" + two + "]" << false;
    QTest::newRow("not JSON") << QByteArray("[{") << false;
    // The name becomes part of a path in the model folder, and `../` would lead out of it.
    QTest::newRow("a path for a name") << "[" + two + ", " + entry("../c.gguf") + "]" << false;
    QTest::newRow("a relative source") << "[" + two + ", " + entry("c.gguf", "c.gguf") + "]" << false;
    QTest::newRow("no size") << "[" + two + ", " + entry("c.gguf", "http://h/c", "0") + "]" << false;
    QTest::newRow("a short digest") << "[" + two + ", " + entry("c.gguf", "http://h/c", "1", "abc") + "]"
                                    << false;
}

void TestModelFile::catalogueFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, read);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("catalogue.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closed before the reading, so that the buffered bytes have reached the file.
    file.close();
    const std::optional<QList<ModelFile>> files = ModelFile::readCatalogue(path);
    QCOMPARE(files.has_value(), read);
    if (read) {
        // The third entry is compared, which also shows that the order of the file is kept.
        QCOMPARE(files->at(2), (ModelFile{QStringLiteral("c.gguf"),
                                          {QUrl(QStringLiteral("http://127.0.0.1:4000/m"))},
                                          10,
                                          QString::fromLatin1(digest)}));
    }
    QVERIFY(!ModelFile::readCatalogue(folder.filePath(QStringLiteral("missing.json"))));
}

QTEST_GUILESS_MAIN(TestModelFile)
#include "tst_model_file.moc"
