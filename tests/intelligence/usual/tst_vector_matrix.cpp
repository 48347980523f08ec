#include "intelligence/usual/VectorMatrix.h"

#include <QtTest>

using namespace quorvane;

class VectorMatrixTest : public QObject
{
    Q_OBJECT

private slots:
    // Rows set in any order, of any length, past the room reserved and over again, each read back
    // as it was last set; two matrices of the same rows are equal however their floats lie.
    void rowsKeepTheirValues()
    {
        VectorMatrix matrix(4, 2);
        matrix.set(2, std::vector<float>{1, 2, 3});
        matrix.set(0, std::vector<float>{4});
        float* filled = matrix.fill(3, 5);
        for (int i = 0; i < 5; ++i)
            filled[i] = float(10 + i);
        matrix.set(0, std::vector<float>{5, 6});
        const std::vector<Vector> expected{{5, 6}, {}, {1, 2, 3}, {10, 11, 12, 13, 14}};
        QCOMPARE(matrix.toVectors(), expected);
        QCOMPARE(matrix.vector(2), (Vector{1, 2, 3}));
        QVERIFY(matrix[1].empty());

        QVERIFY(matrix == VectorMatrix(expected));
        QVERIFY(matrix == VectorMatrix(QList<QList<float>>{{5, 6}, {}, {1, 2, 3}, {10, 11, 12, 13, 14}}));
        QVERIFY(!(matrix == VectorMatrix(std::vector<Vector>{{5, 6}, {}, {1, 2, 3}, {10, 11, 12, 13}})));
        QVERIFY(!(matrix == VectorMatrix(std::vector<Vector>{{5, 6}, {}, {1, 2, 3}})));
        QVERIFY(VectorMatrix().empty());
    }
};

QTEST_APPLESS_MAIN(VectorMatrixTest)
#include "tst_vector_matrix.moc"
