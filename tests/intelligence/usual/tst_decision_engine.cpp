#include "intelligence/usual/DecisionEngine.h"
#include "intelligence/usual/VectorFunctions.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

using namespace quorvane;

namespace {

using Example = DecisionEngine::Example;

bool near(double a, double b, double tolerance = 1e-6)
{
    return std::abs(a - b) <= tolerance;
}

// The three unit axes of a 3-dimensional space as descriptions. Their mean is (1, 1, 1) ÷ 3, so the
// prepared description i is (3 eᵢ − (1, 1, 1)) ÷ √6: a vector along eᵢ has similarity 1 with
// description i and (−2 − 2 + 1) ÷ 6 = −0.5 with each other one.
std::vector<Vector> axes()
{
    return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
}

// A unit vector of the plane at similarity s with (1, 0).
Vector atSimilarity(double s)
{
    return {float(s), float(std::sqrt(1 - s * s))};
}

} // namespace

class DecisionEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void preparedVectorsAreCentred()
    {
        const DecisionEngine engine(axes(), {});
        QCOMPARE(engine.dimensions(), size_t(3));
        QVERIFY(engine.centre());
        for (const float c : *engine.centre())
            QVERIFY(near(c, 1.0 / 3));
        const double r = std::sqrt(6.0);
        QVERIFY(near(engine.destinations()[0][0], 2 / r));
        QVERIFY(near(engine.destinations()[0][1], -1 / r));
        // Scaled inputs give the same prepared vector.
        const auto similarities = engine.similarities({7, 0, 0});
        QCOMPARE(similarities.size(), size_t(3));
        QVERIFY(near(similarities[0].description, 1));
        QVERIFY(near(similarities[1].description, -0.5));
        QVERIFY(near(similarities[2].description, -0.5));
        QCOMPARE(similarities[0].examples, std::nullopt);
    }

    void decisionOverThreeDestinations()
    {
        const DecisionEngine engine(axes(), {});
        const auto decision = engine.decide(Vector{0, 2, 0});
        QVERIFY(decision);
        QCOMPARE(decision->destination, 1);
        // Scores 1 against −0.5 twice at temperature 0.05: 1 ÷ (1 + 2 e^−30).
        QVERIFY(near(decision->probability, 1 / (1 + 2 * std::exp(-30.0)), 1e-12));
        QCOMPARE(decision->level, ConfidenceLevel::sure);
        // The default threshold 1 keeps every destination; the two equal ones in index order.
        QCOMPARE(decision->candidates, (QList<int>{1, 0, 2}));

        DecisionEngine strict = engine;
        strict.setCalibration(Calibration(0.05, 0));
        QCOMPARE(strict.decide(Vector{0, 2, 0})->candidates, QList<int>{1});
    }

    void candidatesAndLevelFromScores_data()
    {
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QList<int>>("candidates");
        // Scores 0.9, 0.85, 0.5 at 0.05: e^0, e^−1, e^−8 over their sum, that is 0.73088, 0.26888
        // and 0.00025; nonconformities 0.26912, 0.73112 and 0.99975.
        QTest::newRow("all") << 1.0 << QList<int>{0, 1, 2};
        QTest::newRow("runner-up only") << 0.75 << QList<int>{0, 1};
        QTest::newRow("runner-up just out") << 0.731 << QList<int>{0};
        QTest::newRow("none") << 0.0 << QList<int>{0};
    }

    void candidatesAndLevelFromScores()
    {
        QFETCH(double, threshold);
        QFETCH(QList<int>, candidates);
        DecisionEngine engine(axes(), {}, Calibration(0.05, threshold));
        const auto decision = engine.decide(std::vector<double>{0.9, 0.85, 0.5});
        QVERIFY(decision);
        QCOMPARE(decision->destination, 0);
        QVERIFY(near(decision->probability, 0.7308793357119101, 1e-12));
        QCOMPARE(decision->level, ConfidenceLevel::likely);
        QCOMPARE(decision->candidates, candidates);
    }

    void examplesSimilarityIsTheMeanOfTheThreeBest_data()
    {
        QTest::addColumn<QList<double>>("exampleSimilarities");
        QTest::addColumn<double>("examples");
        QTest::newRow("five") << QList<double>{0.75, 0.125, 0.5, 0.25, 0.0625} << 0.5;
        QTest::newRow("two") << QList<double>{0.5, 0.25} << 0.375;
        QTest::newRow("one") << QList<double>{-0.25} << -0.25;
        QTest::newRow("ties") << QList<double>{0.5, 0.5, 0.5, 0.5} << 0.5;
    }

    void examplesSimilarityIsTheMeanOfTheThreeBest()
    {
        QFETCH(QList<double>, exampleSimilarities);
        QFETCH(double, examples);
        // One destination: no centre, vectors are only made unit length.
        QList<Example> given;
        for (const double s : exampleSimilarities)
            given.append(Example{atSimilarity(s), 0});
        const DecisionEngine engine({atSimilarity(0.25)}, given);
        QCOMPARE(engine.centre(), std::nullopt);
        const Vector file{1, 0};
        const auto similarities = engine.similarities(file);
        QCOMPARE(similarities.size(), size_t(1));
        QVERIFY(near(similarities[0].description, 0.25));
        QVERIFY(similarities[0].examples);
        QVERIFY(near(*similarities[0].examples, examples));
        QVERIFY(near(engine.scores(file).at(0), 0.5 * 0.25 + 0.5 * examples));
        QCOMPARE(engine.prefersExamples(file, 0), examples > 0.25);

        // A single destination: probability 1, to be checked, alone among the candidates.
        const auto decision = engine.decide(file);
        QCOMPARE(decision, (Decision{0, 1.0, ConfidenceLevel::toCheck, {0}}));
    }

    void unusableVectors()
    {
        const DecisionEngine engine(axes(), {});
        // Another length: nothing to compare.
        QVERIFY(engine.similarities({1, 0}).empty());
        QVERIFY(engine.scores({1, 0, 0, 0}).empty());
        QCOMPARE(engine.decide(Vector{1, 0}), std::nullopt);
        // Zeros, an infinity or a NaN: every similarity 0, equal probabilities, the first wins.
        for (const Vector& vector : {Vector{0, 0, 0}, Vector{1, INFINITY, 0}, Vector{std::nanf(""), 1, 0}}) {
            for (const auto& similarity : engine.similarities(vector))
                QCOMPARE(similarity.description, 0.0);
            const auto decision = engine.decide(vector);
            QVERIFY(decision);
            QCOMPARE(decision->destination, 0);
            QVERIFY(near(decision->probability, 1.0 / 3, 1e-12));
            QCOMPARE(decision->level, ConfidenceLevel::toCheck);
            QCOMPARE(decision->candidates, (QList<int>{0, 1, 2}));
        }
        // No destination at all.
        const DecisionEngine empty({}, {Example{{1, 0}, 0}});
        QCOMPARE(empty.dimensions(), size_t(0));
        QVERIFY(empty.examples().isEmpty());
        QCOMPARE(empty.decide(Vector{}), std::nullopt);
    }

    void examplesOutsideTheDestinationsAreDropped()
    {
        const DecisionEngine engine(axes(), {Example{{1, 0, 0}, -1}, Example{{1, 0, 0}, 3},
                                             Example{{1, 0}, 0}, Example{{0, 0, 5}, 2}});
        QCOMPARE(engine.examples().size(), 1);
        QCOMPARE(engine.examples().at(0).destination, 2);
        const auto similarities = engine.similarities({0, 0, 1});
        QVERIFY(!similarities[0].examples && !similarities[1].examples);
        QVERIFY(near(*similarities[2].examples, 1));
    }

    void examplesOutweighADescription()
    {
        // The file lies along axis 1 and destination 0 holds an example just like it: 0's score is
        // (−0.5 + 1) ÷ 2 = 0.25, which its examples carry, against 1 for 1's description alone.
        const DecisionEngine engine(axes(), {Example{{0, 3, 0}, 0}});
        const Vector file{0, 1, 0};
        const auto scores = engine.scores(file);
        QVERIFY(near(scores[0], 0.25));
        QVERIFY(near(scores[1], 1));
        QVERIFY(engine.prefersExamples(file, 0));
        QVERIFY(!engine.prefersExamples(file, 1)); // no example
        QVERIFY(!engine.prefersExamples(file, 3)); // no such destination
        QVERIFY(!engine.prefersExamples(file, -1));
        QCOMPARE(engine.decide(file)->destination, 1);
    }

    void calibrateRefitsFromLabelledExamples()
    {
        DecisionEngine engine(axes(), {}, Calibration(0.1, 0.5));
        // Nothing usable: the calibration stays.
        engine.calibrate({Example{{1, 0}, 0}, Example{{1, 0, 0}, 5}});
        QCOMPARE(engine.calibration(), Calibration(0.1, 0.5));
        engine.calibrate({});
        QCOMPARE(engine.calibration(), Calibration(0.1, 0.5));
        // Every example lies along its own destination's axis: the right one always wins, the
        // lowest temperature fits best, and two samples leave the threshold at 1.
        engine.calibrate({Example{{2, 0, 0}, 0}, Example{{0, 0, 1}, 2}, Example{{1, 0, 0}, 7}});
        QCOMPARE(engine.calibration(), Calibration(0.02, 1.0));
        // Labelled against the grain, the highest temperature fits best.
        engine.calibrate({Example{{2, 0, 0}, 1}, Example{{0, 0, 1}, 0}});
        QCOMPARE(engine.calibration().temperature, 0.19999999999999998);
    }

    void packedDotsEqualPlainDots()
    {
        // Counts and lengths that fill no block of eight evenly, odd and even numbers of blocks, and
        // other vectors that fill no tile of four.
        QRandomGenerator random(31);
        const auto randomVector = [&random](size_t length) {
            Vector vector(length);
            for (float& c : vector)
                c = float(random.generateDouble() * 2 - 1);
            return vector;
        };
        const size_t dimensions = 771;
        for (const size_t count : {size_t(1), size_t(7), size_t(8), size_t(37), size_t(64)}) {
            std::vector<Vector> vectors;
            for (size_t i = 0; i < count; ++i)
                vectors.push_back(randomVector(dimensions));
            const PackedVectors packed(count, dimensions,
                                       [&](size_t i) -> const Vector& { return vectors[i]; });
            for (const size_t others : {size_t(1), size_t(4), size_t(6)}) {
                std::vector<Vector> other;
                std::vector<const float*> starts;
                for (size_t v = 0; v < others; ++v) {
                    other.push_back(randomVector(dimensions));
                    starts.push_back(other.back().data());
                }
                const size_t stride = packed.paddedSize() + 3;
                std::vector<float> results(others * stride, -7.0f);
                packed.dots(starts.data(), others, results.data(), stride);
                for (size_t v = 0; v < others; ++v)
                    for (size_t i = 0; i < count; ++i)
                        QCOMPARE(double(results[v * stride + i]), dot(vectors[i], other[v])); // bit for bit
                QCOMPARE(results.back(), -7.0f); // nothing written past a row's padding
            }
        }
    }

    void manyVectorsAtOnce()
    {
        const DecisionEngine engine(axes(), {Example{{0, 3, 0}, 0}, Example{{1, 1, 0}, 2}});
        const std::vector<Vector> files{{1, 0, 0}, {0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 1}, {2, 0, 1}};
        const auto together = engine.similarities(files);
        QCOMPARE(together.size(), files.size());
        for (size_t i = 0; i < files.size(); ++i)
            QCOMPARE(together[i], engine.similarities(files[i]));
        QVERIFY(together[1].empty()); // another length

        // Many chunks of vectors, the last one short: each answer in its place.
        QRandomGenerator random(7);
        std::vector<Vector> many(700, Vector(3));
        for (Vector& vector : many)
            for (float& c : vector)
                c = float(random.bounded(5)) - 2;
        const auto shared = engine.similarities(many);
        QCOMPARE(shared.size(), many.size());
        for (size_t i = 0; i < many.size(); ++i)
            QCOMPARE(shared[i], engine.similarities(many[i]));
    }
};

QTEST_GUILESS_MAIN(DecisionEngineTest)
#include "tst_decision_engine.moc"
