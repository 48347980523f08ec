#include "TempTree.h"
#include "intelligence/extraction/TextExtractor.h"

#include <QtTest>
#include <fcntl.h>
#include <future>
#include <limits>
#include <thread>
#include <unistd.h>

using namespace quorvane;
using test::TempTree;

class TextExtractorTest : public QObject
{
    Q_OBJECT

    TempTree tree;

private slots:
    void limitAndBudget_data()
    {
        QTest::addColumn<qsizetype>("asked");
        QTest::addColumn<qsizetype>("limit");
        constexpr qsizetype largest = std::numeric_limits<qsizetype>::max() / 4;
        QTest::newRow("usual") << qsizetype(1000) << qsizetype(1000);
        QTest::newRow("zero") << qsizetype(0) << qsizetype(0);
        QTest::newRow("negative") << qsizetype(-5) << qsizetype(0);
        QTest::newRow("budget would overflow") << std::numeric_limits<qsizetype>::max() << largest;
        QTest::newRow("largest") << largest << largest;
    }
    void limitAndBudget()
    {
        QFETCH(qsizetype, asked);
        QFETCH(qsizetype, limit);
        TextExtractor extractor(TextExtractor::Recognition::fast, asked);
        QCOMPARE(extractor.limit(), limit);
        QCOMPARE(extractor.budget(), 4 * limit);
        extractor.setLimit(7);
        extractor.setLimit(asked);
        QCOMPARE(extractor.limit(), limit);
    }

    void plainText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString accents = QStringLiteral("Été à Noël");
        QTest::newRow("UTF-8") << accents.toUtf8() << accents;
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + accents.toUtf8() << accents;
        QByteArray little("\xFF\xFE");
        QByteArray big("\xFE\xFF");
        for (const QChar c : accents) {
            little += char(c.unicode() & 0xFF);
            little += char(c.unicode() >> 8);
            big += char(c.unicode() >> 8);
            big += char(c.unicode() & 0xFF);
        }
        QTest::newRow("UTF-16 little-endian") << little << accents;
        QTest::newRow("UTF-16 big-endian") << big << accents;
        QTest::newRow("UTF-16 with a lone surrogate")
            << QByteArray("\xFF\xFE\x00\xD8\x41\x00", 6) << QString();
        QTest::newRow("Windows-1252") << QByteArray("l\x92\xE9t\xE9 \x80 5") << QStringLiteral("l’été € 5");
        QTest::newRow("invalid UTF-8 in the last three bytes is dropped")
            << QByteArray("caf\xC3\xA9 ok\xE9\xE9") << QStringLiteral("café ok");
        QTest::newRow("invalid UTF-8 earlier is Windows-1252")
            << QByteArray("caf\xE9 ok\xC3\xA9 et encore") << QStringLiteral("café okÃ© et encore");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void plainText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(TextExtractor::plainText(tree.file(QString::fromLatin1(QTest::currentDataTag()), bytes)),
                 text);
    }

    void plainTextReadsTheFirst64000Bytes()
    {
        // The 64,000th byte is the first half of "é": the broken character goes, the rest stays.
        const QByteArray bytes = QByteArray(63'999, 'a') + "\xC3\xA9" + QByteArray(100, 'b');
        const QString text = TextExtractor::plainText(tree.file("long.txt", bytes));
        QCOMPARE(text, QString(63'999, QLatin1Char('a')));
    }

    void plainTextOfWhatIsNoFile()
    {
        QCOMPARE(TextExtractor::plainText(tree.path("missing.txt")), QString());
        QCOMPARE(TextExtractor::plainText(tree.folder("a folder")), QString());
        // A pipe nobody writes to would hold a reader that waits: it is never opened.
        QCOMPARE(TextExtractor::plainText(tree.special(TempTree::Special::namedPipe, "fifo")), QString());
        QCOMPARE(TextExtractor::plainText(tree.special(TempTree::Special::device, "zero")), QString());
    }

    // Whatever reader a name picks, a named pipe, a socket or a device in a file's place gives the empty
    // text at once: none of them is opened as a file (a pipe would hold the reader until a writer came).
    void specialFilesNamedLikeDocuments_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<TempTree::Special>("kind");
        const QList<std::pair<const char*, TempTree::Special>> kinds = {
            {"pipe", TempTree::Special::namedPipe},
            {"socket", TempTree::Special::socket},
            {"device", TempTree::Special::device}};
        for (const char* extension :
             {"txt", "html", "pdf", "doc", "rtf", "odt", "docx", "xlsx", "pptx", "ods", "odp", "epub",
              "pages", "numbers", "key", "png", "jpg", "mp4", "mp3"}) {
            for (const auto& [name, kind] : kinds)
                QTest::addRow("%s %s", extension, name) << QString::fromLatin1(extension) << kind;
        }
    }
    void specialFilesNamedLikeDocuments()
    {
        QFETCH(QString, extension);
        QFETCH(TempTree::Special, kind);
        TempTree own;
        const QString path = own.special(kind, QStringLiteral("document.") + extension);
        std::promise<QString> promise;
        std::future<QString> answer = promise.get_future();
        std::thread reader([&] { promise.set_value(TextExtractor().text(path)); });
        // A reader stuck in a pipe never answers, so the bound only has to outlast the first use of
        // each reader: the type database read for "txt", the PDF plug-in opened for "pdf" (90 ms and
        // 30 ms alone under the address sanitizer, past a second on a loaded machine).
        const bool answered = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!answered && kind == TempTree::Special::namedPipe) {
            // Lets a reader stuck in the pipe's open go, so that the failure is reported.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
        reader.join();
        QVERIFY2(answered, "the extraction waited on the special file");
        QCOMPARE(answer.get(), QString());
    }

    void hasWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("words");
        QTest::newRow("three words") << QStringLiteral("Le petit chat") << true;
        QTest::newRow("two words") << QStringLiteral("STOP ICI") << false;
        QTest::newRow("one-letter runs do not count") << QStringLiteral("a b c de fg") << false;
        QTest::newRow("digits and punctuation separate") << QStringLiteral("ab1cd-ef") << true;
        QTest::newRow("digits are no letters") << QStringLiteral("12 345 6789 00") << false;
        QTest::newRow("a letter beyond the BMP is one letter") << QStringLiteral("𝐀 𝐁 𝐂 𝐃 de") << false;
        QTest::newRow("accents and other scripts") << QStringLiteral("été 東京 Ωμέγα") << true;
        QTest::newRow("empty") << QString() << false;
    }
    void hasWords()
    {
        QFETCH(QString, text);
        QFETCH(bool, words);
        QCOMPARE(TextExtractor::hasWords(text), words);
    }
};

QTEST_GUILESS_MAIN(TextExtractorTest)
#include "tst_text_extractor.moc"
