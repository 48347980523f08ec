#include "intelligence/assistant/EmbeddingPrompt.h"
#include "intelligence/assistant/SearchRanking.h"

#include <QtTest>

using namespace quorvane;

using Vectors = QList<QList<float>>;

class PromptsTest : public QObject
{
    Q_OBJECT

private slots:
    void title_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("separator runs") << "compte_rendu--reunion.pages"
                                        << "compte rendu reunion";
        QTest::newRow("only separators") << "__.pdf"
                                         << "none";
        QTest::newRow("empty") << ""
                               << "none";
        QTest::newRow("no extension") << "facture"
                                      << "facture";
        QTest::newRow("hidden file") << ".bashrc"
                                     << "bashrc";
        QTest::newRow("last extension only") << "archive.tar.gz"
                                             << "archive tar";
        QTest::newRow("tabs trimmed, inner kept") << "\tdevis \t2024.odt"
                                                  << "devis \t2024";
        QTest::newRow("line breaks kept") << "\nnote.txt"
                                          << "\nnote";
        QTest::newRow("accents") << "été_à_Nîmes.jpg"
                                 << "été à Nîmes";
    }
    void title()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(EmbeddingPrompt::title(name), title);
    }

    void shapes()
    {
        QCOMPARE(EmbeddingPrompt::document("relevé_banque.pdf", "Solde"),
                 "title: relevé banque | text: Solde");
        QCOMPARE(EmbeddingPrompt::document("__.pdf", ""), "title: none | text: ");
        QCOMPARE(EmbeddingPrompt::documentWithTitle("Impôts_2024", "avis"),
                 "title: Impôts_2024 | text: avis");
        QCOMPARE(EmbeddingPrompt::searchQuery("chat roux"), "task: search result | query: chat roux");
        QCOMPARE(EmbeddingPrompt::classificationQuery("range mes photos"),
                 "task: classification | query: range mes photos");
    }

    void rank_data()
    {
        QTest::addColumn<Vectors>("vectors");
        QTest::addColumn<QList<float>>("query");
        QTest::addColumn<QList<int>>("order");
        // Cosine, not dot product: c is longer than a but points the same way.
        QTest::newRow("by similarity")
            << Vectors{{1, 0}, {0, 1}, {3, 0.1f}, {-1, 0}} << QList<float>{1, 0} << QList<int>{0, 2, 1, 3};
        QTest::newRow("ties keep their order")
            << Vectors{{0, 1}, {1, 0}, {2, 0}, {0, 5}} << QList<float>{1, 0} << QList<int>{1, 2, 0, 3};
        QTest::newRow("zero query") << Vectors{{0, 1}, {1, 0}, {1, 1}} << QList<float>{0, 0}
                                    << QList<int>{0, 1, 2};
        // A zero or empty file vector scores 0: behind positive scores, ahead of negative ones.
        QTest::newRow("zero and empty vectors")
            << Vectors{{-1, 0}, {0, 0}, {}, {1, 0}} << QList<float>{1, 0} << QList<int>{3, 1, 2, 0};
        // Only the shared length counts: [1, 0 | 9] against [1, 0] is a perfect match, [0.5, 0.5]
        // is not, and the long query's tail is ignored for the short vector.
        QTest::newRow("different lengths")
            << Vectors{{0.5f, 0.5f}, {1, 0, 9}} << QList<float>{1, 0} << QList<int>{1, 0};
        QTest::newRow("query longer") << Vectors{{0, 1}, {1}} << QList<float>{1, 0, 7} << QList<int>{1, 0};
        // Float sums would round these two apart; in double they stay apart the right way.
        QTest::newRow("double precision")
            << Vectors{{1, 1e-4f}, {1, 2e-4f}} << QList<float>{1, 2e-4f} << QList<int>{1, 0};
    }
    void rank()
    {
        QFETCH(Vectors, vectors);
        QFETCH(QList<float>, query);
        QFETCH(QList<int>, order);
        QList<Path> files, expected;
        for (qsizetype i = 0; i < vectors.size(); ++i)
            files.append(QStringLiteral("/f/%1").arg(i));
        for (int i : order)
            expected.append(files[i]);
        QCOMPARE(SearchRanking::rank(files, vectors, query), expected);
    }

    void rankNeedsOneVectorPerFile()
    {
        const QList<Path> files{"/b", "/a", "/c"};
        QCOMPARE(SearchRanking::rank(files, Vectors{{0, 1}, {1, 0}}, {1, 0}), files);
        QCOMPARE(SearchRanking::rank(files, Vectors{{0, 1}, {1, 0}, {1, 0}, {1, 0}}, {1, 0}), files);
        QCOMPARE(SearchRanking::rank({}, {}, {1, 0}), QList<Path>{});
    }
};

QTEST_GUILESS_MAIN(PromptsTest)
#include "tst_prompts.moc"
