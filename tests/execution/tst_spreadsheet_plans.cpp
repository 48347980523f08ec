#include "TempTree.h"
#include "core/ConvertSpreadsheets.h"
#include "execution/spreadsheets/XLSXReader.h"

#include <QFile>
#include <QtTest>

using namespace quorvane;
using test::TempTree;

// Workbook plans with the real workbook reader handing in the sheet names.
class SpreadsheetPlansTest : public QObject
{
    Q_OBJECT

    static QByteArray workbook(const char* name)
    {
        QFile file(QStringLiteral(QUORVANE_EXECUTION_TEST_DATA "/") + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing test workbook %s", name);
        return file.readAll();
    }

private slots:
    void sheetsDecideTheDestination()
    {
        TempTree tree;
        const QString d = tree.path();
        const QString three = tree.file("Types.xlsx", workbook("libreoffice-types.xlsx"));
        const QString one = tree.file("Mac.xlsx", workbook("libreoffice-1904.xlsx"));
        const QString damaged = tree.file("abime.xlsx", "PK\x03\x04 not really a workbook");
        const Proposal proposal =
            ConvertSpreadsheets{}.propose({three, one, damaged}, &XLSXReader::sheetNames);
        QCOMPARE(proposal.plan.operations,
                 (QList<FileOperation>{FileOperation::convert(three, d + "/Types (feuilles)"),
                                       FileOperation::convert(one, d + "/Mac.csv"),
                                       FileOperation::convert(damaged, d + "/abime.csv")}));
        QVERIFY(proposal.skipped.isEmpty());
    }
};

QTEST_GUILESS_MAIN(SpreadsheetPlansTest)
#include "tst_spreadsheet_plans.moc"
