#include "intelligence/usual/Calibration.h"
#include "intelligence/usual/ConfidenceLevel.h"
#include "intelligence/usual/VectorFunctions.h"

#include <QtTest>
#include <cmath>

using namespace quorvane;

namespace {

using Sample = Calibration::Sample;

// Two destinations whose scores differ by d, the right one first: at temperature T its probability
// is the logistic 1 ÷ (1 + e^(−d/T)), a second way of writing the two-way softmax.
Sample twoWay(double d)
{
    return Sample{{d, 0.0}, 0};
}

double nonconformity(double d, double temperature)
{
    return 1 - 1 / (1 + std::exp(-d / temperature));
}

bool near(double a, double b, double tolerance = 1e-12)
{
    return std::abs(a - b) <= tolerance;
}

} // namespace

class CalibrationTest : public QObject
{
    Q_OBJECT

private slots:
    void initialiserKeepsTheTemperatureAboveTheFloor()
    {
        QCOMPARE(Calibration(0.001, 0.3), Calibration(0.02, 0.3));
        QCOMPARE(Calibration(std::nan(""), 0.3).temperature, 0.02);
        QCOMPARE(Calibration(0.07, 0.4).temperature, 0.07);
        QCOMPARE(Calibration(), Calibration(0.05, 1.0));
    }

    void noSampleGivesNoFit()
    {
        QCOMPARE(Calibration::fit({}), std::nullopt);
        // Samples that break the contract are left out, and then nothing is left.
        QCOMPARE(Calibration::fit({Sample{{}, 0}, Sample{{0.5, 0.1}, 2}, Sample{{0.5}, -1}}), std::nullopt);
    }

    void winnersAlwaysRightGiveTheLowestTemperature()
    {
        // The right destination always scores highest: the loss only grows with the temperature.
        const auto fit = Calibration::fit({twoWay(0.1), twoWay(0.3), Sample{{0.1, 0.6, 0.2}, 1}});
        QVERIFY(fit);
        QCOMPARE(fit->temperature, 0.02);
        // Every temperature gives the same loss: the first of the grid stays.
        QCOMPARE(Calibration::fit({twoWay(0), twoWay(0)})->temperature, 0.02);
        // Samples that break the contract do not count.
        QCOMPARE(Calibration::fit({twoWay(0.1), Sample{{0.2}, 4}}), Calibration(0.02, 1.0));
    }

    void winnersAlwaysWrongGiveTheHighestTemperature()
    {
        // The loss only falls as the temperature grows: the last grid value, 0.002 × 90 + 0.02,
        // which falls just under 0.2 in double precision.
        const auto fit = Calibration::fit({twoWay(-0.2), twoWay(-0.05)});
        QVERIFY(fit);
        QCOMPARE(fit->temperature, 0.19999999999999998);
        QVERIFY(fit->temperature < 0.2);
    }

    void interiorTemperature()
    {
        // Three samples right by 0.1 and one wrong by 0.05: the mean loss
        // (3 ln(1 + e^(−0.1/T)) + ln(1 + e^(0.05/T))) ÷ 4 is lowest on the grid at T = 0.05
        // (0.42351, against 0.42399 at 0.048 and 0.42363 at 0.052, worked out apart).
        const auto fit = Calibration::fit({twoWay(0.1), twoWay(0.1), twoWay(0.1), twoWay(-0.05)});
        QVERIFY(fit);
        QVERIFY(near(fit->temperature, 0.05));
        // Four samples: the rank ceil(0.9 × 5) = 5 lies beyond them.
        QCOMPARE(fit->nonconformityThreshold, 1.0);
    }

    void thresholdRank_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("differenceAtRank");
        // Samples right by 0.01, 0.02, …: the smallest difference has the largest nonconformity.
        // q = ceil(0.9 × (n + 1)); below 9 samples it lies beyond them and the threshold is 1.
        QTest::newRow("one sample") << 1 << -1.0;
        QTest::newRow("eight samples") << 8 << -1.0;
        QTest::newRow("nine: q = 9, the largest") << 9 << 0.01;
        QTest::newRow("ten: q = 10, the largest") << 10 << 0.01;
        QTest::newRow("nineteen: q = 18, the second largest") << 19 << 0.02;
        QTest::newRow("twenty-nine: q = 27, the third largest") << 29 << 0.03;
    }

    void thresholdRank()
    {
        QFETCH(int, count);
        QFETCH(double, differenceAtRank);
        QList<Sample> samples;
        // In no particular order (7 is prime to every count here): the fit sorts.
        for (int i = 0; i < count; ++i)
            samples.append(twoWay(0.01 * (i * 7 % count + 1)));
        QCOMPARE(samples.size(), count);
        const auto fit = Calibration::fit(samples);
        QVERIFY(fit);
        QCOMPARE(fit->temperature, 0.02);
        if (differenceAtRank < 0)
            QCOMPARE(fit->nonconformityThreshold, 1.0);
        else
            QVERIFY2(near(fit->nonconformityThreshold, nonconformity(differenceAtRank, 0.02)),
                     qPrintable(QString::number(fit->nonconformityThreshold, 'g', 17)));
    }

    void confidenceLevels_data()
    {
        QTest::addColumn<double>("probability");
        QTest::addColumn<ConfidenceLevel>("level");
        QTest::newRow("0.86") << 0.86 << ConfidenceLevel::sure;
        QTest::newRow("1") << 1.0 << ConfidenceLevel::sure;
        QTest::newRow("0.8599") << 0.8599 << ConfidenceLevel::likely;
        QTest::newRow("0.6") << 0.6 << ConfidenceLevel::likely;
        QTest::newRow("0.5999") << 0.5999 << ConfidenceLevel::toCheck;
        QTest::newRow("0") << 0.0 << ConfidenceLevel::toCheck;
        QTest::newRow("not a number") << std::nan("") << ConfidenceLevel::toCheck;
    }

    void confidenceLevels()
    {
        QFETCH(double, probability);
        QFETCH(ConfidenceLevel, level);
        QCOMPARE(confidenceLevel(probability), level);
        QCOMPARE(isConfident(confidenceLevel(probability)), level != ConfidenceLevel::toCheck);
    }

    void softmaxValues()
    {
        // e^0 and e^(−0.4 ÷ 0.05) = e^−8 over their sum.
        const auto two = softmax({0.9, 0.5}, 0.05);
        QCOMPARE(two.size(), size_t(2));
        QVERIFY(near(two[0], 0.9996646498695336));
        QVERIFY(near(two[1], 0.00033535013046647816));
        QCOMPARE(softmax({0.3}, 0.05), std::vector<double>{1.0});
        QCOMPARE(softmax({0.2, 0.2, 0.2, 0.2}, 0.02), std::vector<double>(4, 0.25));
        QCOMPARE(softmax({}, 0.05), std::vector<double>{});
        // The largest score is taken away first: no exponent overflows.
        QCOMPARE(softmax({1000.0, 0.0}, 0.02), (std::vector<double>{1.0, 0.0}));
    }

    void normalisedValues()
    {
        QCOMPARE(normalised({3, 4}), (Vector{0.6f, 0.8f}));
        QCOMPARE(normalised({0, 0, 0}), (Vector{0, 0, 0}));
        QCOMPARE(normalised({}), Vector{});
        const Vector withNaN = normalised({1, std::nanf(""), 2});
        QCOMPARE(withNaN.size(), size_t(3));
        QCOMPARE(withNaN[0], 1.0f);
        QVERIFY(std::isnan(withNaN[1]));
    }
};

QTEST_GUILESS_MAIN(CalibrationTest)
#include "tst_calibration.moc"
