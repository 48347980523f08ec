#include "TempTree.h"
#include "intelligence/usual/UsualSorting.h"

#include <QFile>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace quorvane;
using test::TempTree;
using Reason = UsualSuggestion::Reason;
using Skip = SkippedFile::Reason::Kind;

namespace {

// Texts and file names that mention a topic lie along its axis; anything else along the last one.
// So the right folder for a file is known: the one whose description or files share its topic.
const QStringList topics{"factur", "vacanc", "recett", "musiq", "contrat"};

Vector topicVector(const QString& text)
{
    Vector vector(topics.size() + 1, 0.0f);
    const QString lower = text.toLower();
    for (qsizetype i = 0; i < topics.size(); ++i)
        if (lower.contains(topics.at(i))) {
            vector[size_t(i)] = 2.0f; // not of unit length: the engine normalises
            return vector;
        }
    vector.back() = 1.0f;
    return vector;
}

struct ServiceDown : std::exception
{
};

class FakeEmbedder : public EmbeddingService
{
public:
    mutable QList<QStringList> textCalls;
    mutable QList<QList<Path>> fileCalls;
    bool failFiles = false;
    int missingVectors = 0; // answered fewer file vectors than asked

    QString identity() const override { return "fake/2"; }
    FileVectors files(const QList<Path>& files) const override
    {
        fileCalls.append(files);
        if (failFiles)
            throw ServiceDown();
        FileVectors answer;
        for (qsizetype i = 0; i < files.size() - missingVectors; ++i) {
            const Vector vector = topicVector(files.at(i).section('/', -1));
            answer.vectors.append(QList<float>(vector.begin(), vector.end()));
        }
        return answer;
    }
    std::vector<Vector> texts(const QStringList& texts) const override
    {
        textCalls.append(texts);
        std::vector<Vector> vectors;
        for (const QString& text : texts)
            vectors.push_back(topicVector(text));
        return vectors;
    }
};

class FakeCache : public ExampleVectorCache
{
public:
    QHash<Path, Vector> stored;
    QList<QList<Path>> requests;
    QList<QString> models;
    QList<QList<Path>> prunes;

    VectorMatrix vectors(const QList<Path>& files, const QString& model, const Embed& embed) override
    {
        requests.append(files);
        models.append(model);
        QList<Path> missing;
        for (const Path& file : files)
            if (!stored.contains(file))
                missing.append(file);
        if (!missing.isEmpty()) {
            const auto computed = toVectors(embed(missing).vectors);
            for (size_t i = 0; i < computed.size(); ++i)
                stored.insert(missing.at(qsizetype(i)), computed[i]);
        }
        std::vector<Vector> result;
        for (const Path& file : files)
            result.push_back(stored.value(file));
        return VectorMatrix(result);
    }
    void prune(const QList<Path>& keeping) override
    {
        prunes.append(keeping);
        for (auto it = stored.begin(); it != stored.end();)
            it = keeping.contains(it.key()) ? std::next(it) : stored.erase(it);
    }
};

void setModified(const QString& path, qint64 seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

UsualSuggestion typeRuled(int destination, Reason reason, QList<int> ranking)
{
    return UsualSuggestion{destination, std::nullopt, reason, ranking};
}

} // namespace

class UsualSortingTest : public QObject
{
    Q_OBJECT

    TempTree tree;
    QString comptes, cuisine, divers, photos, captures, bureau;
    std::shared_ptr<FakeEmbedder> embedder;

    Destination destination(const QString& folder, const QString& description = {})
    {
        static std::int64_t id = 0;
        return Destination{++id, folder, description};
    }

    // Comptes: invoices (one a photo of a receipt); Cuisine: recipes; Divers: nothing;
    // Photos: three photos and a note; Captures: three screenshots. Files get older down the list.
    void makeFolders()
    {
        comptes = tree.folder("Comptes");
        cuisine = tree.folder("Cuisine");
        divers = tree.folder("Divers");
        photos = tree.folder("Photos");
        captures = tree.folder("Captures");
        bureau = tree.folder("Bureau");
        qint64 date = 100000;
        for (const char* name :
             {"Comptes/facture-eau.pdf", "Comptes/facture-gaz.pdf", "Comptes/IMG_recu.jpg",
              "Cuisine/recette-tarte.txt", "Cuisine/recette-soupe.odt", "Photos/IMG_1.jpg",
              "Photos/IMG_2.heic", "Photos/IMG_3.jpg", "Photos/notes.txt", "Captures/Screenshot_1.png",
              "Captures/Screenshot_2.png", "Captures/Screenshot_3.png"})
            setModified(tree.file(name), date--);
    }

private slots:
    void initTestCase() { makeFolders(); }
    void init() { embedder = std::make_shared<FakeEmbedder>(); }

    void typeRulesSettleWithoutTheService()
    {
        const QString photo = tree.file("Bureau/IMG_2040.jpg");
        const QString capture = tree.file("Bureau/Screenshot from 2026-01-01.png");
        const UsualSorting sorting({destination(comptes), destination(photos), destination(captures)},
                                   embedder);
        QCOMPARE(sorting.suggestions({photo, capture}),
                 (QHash<Path, UsualSuggestion>{{photo, typeRuled(1, Reason::photo, {1, 0, 2})},
                                               {capture, typeRuled(2, Reason::screenshot, {2, 0, 1})}}));
        QVERIFY(embedder->textCalls.isEmpty());
        QVERIFY(embedder->fileCalls.isEmpty());

        // Two folders of photos: the first in the list takes them.
        const QString more = tree.folder("Photos bis");
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            tree.file(QString("Photos bis/") + name);
        const UsualSorting twice({destination(comptes), destination(more), destination(photos)}, embedder);
        QCOMPARE(twice.suggestions({photo}).value(photo), typeRuled(1, Reason::photo, {1, 0, 2}));
    }

    void engineDecidesTheRest()
    {
        // A file being sorted that lies in a destination never stands for it.
        const QString here = tree.file("Comptes/facture-electricite.pdf");
        setModified(here, 200000);
        const QString invoice = tree.file("Bureau/facture-telephone.pdf");
        const QString recipe = tree.file("Bureau/recette-crepes.txt");
        const QString photo = tree.file("Bureau/IMG_2041.jpg");
        const UsualSorting sorting(
            {destination(comptes, "Factures"), destination(cuisine), destination(divers)}, embedder);
        const auto suggestions = sorting.suggestions({invoice, recipe, here, photo});

        // One call for the descriptions, written as the prompts have it, even when empty.
        QCOMPARE(embedder->textCalls,
                 (QList<QStringList>{{"title: Comptes | text: Factures",
                                      "title: Cuisine | text: ", "title: Divers | text: "}}));
        // One for the examples, newest first folder by folder, without the selected file nor the
        // photo of a receipt; one for the files no type rule settled (no folder holds photos here).
        QCOMPARE(embedder->fileCalls,
                 (QList<QList<Path>>{{comptes + "/facture-eau.pdf", comptes + "/facture-gaz.pdf",
                                      cuisine + "/recette-tarte.txt", cuisine + "/recette-soupe.odt"},
                                     {invoice, recipe, here, photo}}));

        // The invoice matches Comptes's description and files alike: description. The recipe
        // matches only Cuisine's files: examples.
        QCOMPARE(suggestions.value(invoice).destination, 0);
        QCOMPARE(suggestions.value(invoice).reason, Reason::description);
        QCOMPARE(suggestions.value(invoice).level, std::optional(ConfidenceLevel::sure));
        QCOMPARE(suggestions.value(here).destination, 0);
        QCOMPARE(suggestions.value(recipe).destination, 1);
        QCOMPARE(suggestions.value(recipe).reason, Reason::examples);
        QCOMPARE(suggestions.value(recipe).level, std::optional(ConfidenceLevel::sure));
        // Cuisine, then Comptes (its description shares a little with recipes), then Divers.
        QCOMPARE(suggestions.value(recipe).ranking, (QList<int>{1, 0, 2}));
        for (const auto& suggestion : suggestions) {
            QList<int> sorted = suggestion.ranking;
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(sorted, (QList<int>{0, 1, 2}));
            QCOMPARE(suggestion.ranking.first(), suggestion.destination);
        }
        // A photo with no folder of photos goes by the engine like any file.
        QVERIFY(suggestions.contains(photo));
        QVERIFY(suggestions.value(photo).level);
        QFile::remove(here);
    }

    void twoPhotosMakeNoFolderOfPhotos()
    {
        const QString vacances = tree.folder("Vacances");
        tree.file("Vacances/IMG_a.jpg");
        tree.file("Vacances/IMG_b.jpg");
        const QString photo = tree.file("Bureau/IMG_2042.jpg");
        const UsualSorting sorting(
            {destination(vacances, "Photos de vacances"), destination(comptes, "Factures")}, embedder);
        const auto suggestion = sorting.suggestions({photo}).value(photo);
        QVERIFY(suggestion.level);
        QCOMPARE(suggestion.destination, 0); // the file's name says nothing: equal scores
        QCOMPARE(embedder->fileCalls.last(), QList<Path>{photo});
    }

    void oneDestinationIsAlwaysToCheck()
    {
        const QString invoice = tree.file("Bureau/facture-internet.pdf");
        const UsualSorting sorting({destination(comptes, "Factures")}, embedder);
        QCOMPARE(sorting.suggestions({invoice}).value(invoice),
                 (UsualSuggestion{0, ConfidenceLevel::toCheck, Reason::description, {0}}));
    }

    void onlyFoldersAndRegularFilesCount()
    {
        tree.link("Lien vers Comptes", comptes);
        const UsualSorting sorting({destination(tree.path("Lien vers Comptes")),
                                    destination(tree.path("Parti")), destination(cuisine, "Recettes"),
                                    destination(tree.file("Bureau/pas-un-dossier"))},
                                   embedder);
        QCOMPARE(sorting.destinations().size(), 1);
        QCOMPARE(sorting.destinations().at(0).folder, cuisine);

        const QString recipe = tree.file("Bureau/recette-gratin.txt");
        const QString link = tree.link("Bureau/lien-recette.txt", recipe);
        const auto suggestions = sorting.suggestions(
            {tree.folder("Bureau/Sous-dossier"), link, tree.path("Bureau/disparu.txt"), recipe});
        QCOMPARE(suggestions.keys(), QList<Path>{recipe});
        QCOMPARE(embedder->fileCalls.last(), QList<Path>{recipe});

        // No destination at all: nothing, and no call.
        embedder->textCalls.clear();
        embedder->fileCalls.clear();
        QVERIFY(UsualSorting({}, embedder).suggestions({recipe}).isEmpty());
        QVERIFY(embedder->textCalls.isEmpty() && embedder->fileCalls.isEmpty());
    }

    void serviceFailuresPassThrough()
    {
        const QString invoice = tree.file("Bureau/facture-eau-2.pdf");
        const QString recipe = tree.file("Bureau/recette-flan.txt");
        const UsualSorting sorting({destination(comptes, "Factures"), destination(cuisine)}, embedder);
        embedder->failFiles = true;
        QVERIFY_THROWS_EXCEPTION(ServiceDown, sorting.suggestions({invoice, recipe}));

        // Fewer vectors than files: the files past the last vector get nothing (the examples lose
        // their last one too).
        embedder->failFiles = false;
        embedder->missingVectors = 1;
        const auto suggestions = sorting.suggestions({invoice, recipe});
        QCOMPARE(suggestions.keys(), QList<Path>{invoice});
        QCOMPARE(suggestions.value(invoice).destination, 0);
    }

    void theCacheKeepsExactlyTheCurrentExamples()
    {
        const auto cache = std::make_shared<FakeCache>();
        cache->stored.insert("/ancien/exemple.txt", Vector(6, 1.0f));
        const QString recipe = tree.file("Bureau/recette-cake.txt");
        const UsualSorting sorting({destination(comptes, "Factures"), destination(cuisine)}, embedder, cache);
        const QList<Path> examples{comptes + "/facture-eau.pdf", comptes + "/facture-gaz.pdf",
                                   cuisine + "/recette-tarte.txt", cuisine + "/recette-soupe.odt"};
        QCOMPARE(sorting.suggestions({recipe}).value(recipe).destination, 1);
        QCOMPARE(cache->requests, QList<QList<Path>>{examples});
        QCOMPARE(cache->models, QList<QString>{"fake/2"});
        QCOMPARE(cache->prunes, QList<QList<Path>>{examples});
        QVERIFY(!cache->stored.contains("/ancien/exemple.txt"));
        // The examples went through the cache's embedding, the file itself never does.
        QCOMPARE(embedder->fileCalls, (QList<QList<Path>>{examples, {recipe}}));

        // Again: the examples come from the cache, only the file is embedded.
        embedder->fileCalls.clear();
        QCOMPARE(sorting.suggestions({recipe}).value(recipe).destination, 1);
        QCOMPARE(embedder->fileCalls, QList<QList<Path>>{{recipe}});
    }

    void planMovesAndSkips()
    {
        const QString folder = tree.folder("Plan/Dossier");
        const QString gone = tree.path("Plan/parti.pdf");
        const QString inPlace = tree.file("Comptes/facture-classee.pdf");
        tree.link("Plan/Vers Comptes", comptes);
        const QString throughLink = tree.file("Plan/Vers Comptes/facture-liee.pdf");
        const QString first = tree.file("Plan/A/rapport.pdf");
        const QString second = tree.file("Plan/B/rapport.pdf");
        const QString chosen = tree.file("Plan/A/choisi.txt");
        const QString beyond = tree.file("Plan/A/au-dela.txt");
        const QString unsuggested = tree.file("Plan/A/sans.txt");
        const QString link = tree.link("Plan/A/lien.txt", unsuggested);
        const QString linkChosen = tree.link("Plan/A/lien-choisi.txt", unsuggested);
        const UsualSorting sorting({destination(comptes), destination(cuisine)}, embedder);
        const auto to = [](int destination) {
            return UsualSuggestion{destination, {}, Reason::description, {}};
        };
        const QHash<Path, UsualSuggestion> suggestions{
            {gone, to(0)},   {inPlace, to(0)}, {throughLink, to(0)}, {first, to(0)},
            {second, to(0)}, {chosen, to(0)},  {beyond, to(0)},
        };
        const QHash<Path, int> overrides{{folder, 0}, {chosen, 1}, {beyond, 2}, {linkChosen, 1}};
        const QList<Path> files{folder, gone,   inPlace,     throughLink, first,     second,
                                chosen, beyond, unsuggested, link,        linkChosen};

        const Proposal proposal = sorting.plan(files, suggestions, overrides);
        const QString a = tree.path("Plan/A");
        QCOMPARE(proposal.plan.scope, (QList<Path>{a, comptes, tree.path("Plan/B"), cuisine}));
        QCOMPARE(proposal.plan.operations,
                 (QList<FileOperation>{FileOperation::move(first, comptes + "/rapport.pdf"),
                                       FileOperation::move(second, comptes + "/rapport (2).pdf"),
                                       FileOperation::move(chosen, cuisine + "/choisi.txt"),
                                       FileOperation::move(linkChosen, cuisine + "/lien-choisi.txt")}));
        QCOMPARE(proposal.skipped, (QList<SkippedFile>{{folder, Skip::isFolder},
                                                       {gone, Skip::missing},
                                                       {inPlace, Skip::alreadyInPlace},
                                                       {throughLink, Skip::alreadyInPlace},
                                                       {beyond, Skip::noSuggestion},
                                                       {unsuggested, Skip::noSuggestion},
                                                       {link, Skip::noSuggestion}}));
        QCOMPARE(proposal.overflowCount, 0);

        // Every file skipped: no scope, no operation.
        const Proposal nothing = sorting.plan({folder, gone, unsuggested}, suggestions, {});
        QVERIFY(nothing.plan.scope.isEmpty() && nothing.plan.operations.isEmpty());
        QCOMPARE(nothing.skipped.size(), 3);
    }
};

QTEST_GUILESS_MAIN(UsualSortingTest)
#include "tst_usual_sorting.moc"
