#include "StepChecks.h"
#include "TempTree.h"
#include "execution/FileFailure.h"
#include "execution/documents/DocumentConversion.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QtTest>
#include <csignal>

using namespace quorvane;
using test::contents;
using test::entries;
using test::failureOf;
using test::TempTree;
using Format = ConvertDocuments::Format;

namespace {

// Puts only `folder` on the PATH while it lives.
class PathOverride
{
public:
    explicit PathOverride(const QString& folder)
        : m_saved(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(folder));
    }
    ~PathOverride() { qputenv("PATH", m_saved); }

private:
    // Kept as bytes, so that the old value goes back without a round trip through an encoding.
    QByteArray m_saved;
};

// A stand-in "soffice" that writes its own pid and its child's into `pids`, then waits on the
// child: it stands for a LibreOffice that takes too long, with a process of its own below it.
QString writeSlowOffice(TempTree& tree)
{
    const QString program = tree.file("bin/soffice", "#!/bin/sh\n/bin/sleep 30 &\necho $$ $! > \"" +
                                                         QFile::encodeName(tree.path("pids")) + "\"\nwait\n");
    // Without the owner's execute bit the script could not be started as a program.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return tree.path("bin");
}

bool processGone(qint64 pid)
{
    // Gone, or a zombie waiting for a parent that does not reap (as in some containers).
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The entry in /proc goes with the process, so a file that cannot be opened means the pid has
    // been reaped.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The state letter follows the command name, which is in parentheses and may hold spaces or a
    // parenthesis itself, hence the last one. In "412 (sleep) Z 1" it is at 10, and 10 + 2 lands
    // on the Z.
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

const char* rtfWithPicture()
{
    // An 8 × 8 red PNG, as RTF carries it.
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0 Bonjour \\u233?t\\u233? "
           "{\\pict\\pngblip\\picw8\\pich8 "
           "89504e470d0a1a0a0000000d49484452000000080000000808020000004b6d29dc0000001249444154789c63f8cf"
           "c0801561171db4120028ff3fc16eecdf610000000049454e44ae426082}\\par}";
}

} // namespace

class DocumentConversionTest : public QObject
{
    Q_OBJECT
private slots:
    // Keeps what goes through QStandardPaths out of the real user's folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void withoutLibreOffice()
    {
        TempTree tree;
        const QString source = tree.file("notes.txt", "Bonjour\n");
        // With an empty folder as the whole PATH, a LibreOffice installed on the machine is not
        // found either.
        const PathOverride path(tree.folder("empty-bin"));
        QVERIFY(!documentConversionAvailable());
        QCOMPARE(
            failureOf([&] { convertDocumentFile(source, tree.path(".quorvane-1.partial"), Format::docx); }),
            FailureReason::other(FailureReason::documentUnreadable));
        // The program is absent here too, yet the missing source is the reason given.
        QCOMPARE(
            failureOf([&] { convertDocumentFile(tree.path("gone.txt"), tree.path(".t"), Format::docx); }),
            FailureReason(FailureReason::Kind::sourceMissing));
        QCOMPARE(entries(tree.path()), (QStringList{"empty-bin", "notes.txt"}));
    }

    // Refused before LibreOffice is started, which would read any bytes as plain text.
    void damagedSources_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("noise as docx") << "a.docx" << QByteArray(3000, '\x9c');
        QTest::newRow("plain text as docx") << "b.docx" << QByteArray("only words\n");
        QTest::newRow("empty odt") << "c.odt" << QByteArray();
        QTest::newRow("noise as doc") << "d.doc" << QByteArray(3000, '\x01');
        // The length is given because the literal starts with a zero byte, where a plain C string
        // would end. 8 bytes repeated 50 times make 400.
        QTest::newRow("binary as txt")
            << "e.txt" << QByteArray("\x00\x01\x02\xff\xfe\x00\x00\x10", 8).repeated(50);
    }
    void damagedSources()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        TempTree tree;
        const QString source = tree.file(name, bytes);
        QCOMPARE(
            failureOf([&] { convertDocumentFile(source, tree.path(".quorvane-1.partial"), Format::odt); }),
            FailureReason::other(FailureReason::documentUnreadable));
        QCOMPARE(entries(tree.path()), QStringList{name});
    }

    // An item already at the temporary path belongs to somebody else: the conversion is refused
    // and the bytes stay. The PATH is the machine's own, so this must hold with or without
    // LibreOffice.
    void somethingAlreadyAtTheTemporary()
    {
        TempTree tree;
        const QString source = tree.file("notes.txt", "Bonjour\n");
        const QString taken = tree.file(".quorvane-1.partial", "keep me");
        QCOMPARE(failureOf([&] { convertDocumentFile(source, taken, Format::docx); }),
                 FailureReason(FailureReason::Kind::destinationExists));
        QCOMPARE(contents(taken), QByteArray("keep me"));
    }

    // The stop check is polled while LibreOffice runs; a stop kills it with everything it started.
    void stopKillsTheProgram()
    {
        TempTree tree;
        const QString source = tree.file("notes.txt", "Bonjour\n");
        const PathOverride path(writeSlowOffice(tree));
        QElapsedTimer clock;
        clock.start();
        int asked = 0;
        const auto reason = failureOf([&] {
            // True on the third call alone, so the count still being 3 afterwards shows that
            // nothing asked again once told to stop.
            convertDocumentFile(source, tree.path(".quorvane-1.partial"), Format::docx,
                                [&] { return ++asked == 3; });
        });
        QCOMPARE(reason, FailureReason(FailureReason::Kind::stopped));
        QCOMPARE(asked, 3);
        QVERIFY(clock.elapsed() < 5000);
        const QList<QByteArray> pids = contents(tree.path("pids")).trimmed().split(' ');
        QCOMPARE(pids.size(), 2);
        // Retried because a killed process can stay visible for a moment after the call returns.
        for (const QByteArray& pid : pids)
            QTRY_VERIFY(processGone(pid.toLongLong()));
        QCOMPARE(entries(tree.path()), (QStringList{"bin", "notes.txt", "pids"}));
    }

    void timeOutKillsTheProgram()
    {
        TempTree tree;
        const QString source = tree.file("notes.txt", "Bonjour\n");
        const PathOverride path(writeSlowOffice(tree));
        QElapsedTimer clock;
        clock.start();
        // The stop check is empty and the limit is 300 ms. Running out of time counts as an
        // unreadable document, not as a stop.
        QCOMPARE(failureOf([&] {
                     convertDocumentFile(source, tree.path(".quorvane-1.partial"), Format::docx, {},
                                         std::chrono::milliseconds(300));
                 }),
                 FailureReason::other(FailureReason::documentUnreadable));
        QVERIFY(clock.elapsed() < 5000);
        for (const QByteArray& pid : contents(tree.path("pids")).trimmed().split(' '))
            QTRY_VERIFY(processGone(pid.toLongLong()));
        QCOMPARE(entries(tree.path()), (QStringList{"bin", "notes.txt", "pids"}));
    }

    void programThatWritesNothing()
    {
        TempTree tree;
        const QString source = tree.file("notes.txt", "Bonjour\n");
        // The script ends with the status of echo, which is 0, so the absence of an output file is
        // what has to reveal the failure.
        const QString program =
            tree.file("bin/soffice", "#!/bin/sh\necho 'Error: source file could not be loaded'\n");
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const PathOverride path(tree.path("bin"));
        QVERIFY(documentConversionAvailable());
        QCOMPARE(
            failureOf([&] { convertDocumentFile(source, tree.path(".quorvane-1.partial"), Format::docx); }),
            FailureReason::other(FailureReason::documentUnreadable));
        QCOMPARE(entries(tree.path()), (QStringList{"bin", "notes.txt"}));
    }

    // The real LibreOffice: each start takes seconds, so one chain of conversions covers every
    // format written: a Word file, OpenDocument and RTF made from it, UTF-8 text read back from the
    // RTF, and HTML that is one UTF-8 file.
    void realConversions()
    {
        if (!documentConversionAvailable())
            QSKIP("LibreOffice is not installed");
        TempTree tree;
        // Each result is renamed as the executor would, then read by the next conversion.
        const auto convertTo = [&](const QString& source, Format format) {
            // The same temporary path serves each conversion, which works because the rename below
            // frees it. One still occupied would be refused.
            const QString temporary = tree.path(".quorvane-1.partial");
            convertDocumentFile(source, temporary, format);
            const QString named = tree.path("lettre." + ConvertDocuments::rawValue(format));
            return QFile::rename(temporary, named) ? named : QString();
        };
        const QString text = tree.file("Notes d'été.txt", "Bonjour été\nDeuxième ligne\n");
        const QString docx = convertTo(text, Format::docx);
        QVERIFY(contents(docx).startsWith("PK\x03\x04"));
        // Zip archives store entry names uncompressed, so they can be searched for in the raw
        // bytes.
        QVERIFY(contents(docx).contains("word/document.xml"));
        const QString odt = convertTo(docx, Format::odt);
        QVERIFY(contents(odt).startsWith("PK\x03\x04"));
        // OpenDocument puts an uncompressed entry called mimetype first, so its name and its
        // content touch in the file.
        QVERIFY(contents(odt).contains("mimetypeapplication/vnd.oasis.opendocument.text"));
        const QString rtf = convertTo(odt, Format::rtf);
        QVERIFY(contents(rtf).startsWith("{\\rtf1"));
        // An exact comparison, which a byte order mark or CRLF line ends would fail.
        QCOMPARE(contents(convertTo(rtf, Format::txt)), QByteArray("Bonjour été\nDeuxième ligne\n"));

        const QByteArray page = contents(convertTo(tree.file("image.rtf", rtfWithPicture()), Format::html));
        QVERIFY(page.contains("charset=utf-8"));
        QVERIFY(page.contains("Bonjour été"));
        // The picture is inside the page as a data URI. A separate picture file would also show up
        // in the listing below.
        QVERIFY(page.contains("src=\"data:image/png;base64,"));
        QCOMPARE(entries(tree.path()),
                 (QStringList{"Notes d'été.txt", "image.rtf", "lettre.docx", "lettre.html", "lettre.odt",
                              "lettre.rtf", "lettre.txt"}));
    }
};

QTEST_GUILESS_MAIN(DocumentConversionTest)
#include "tst_document_conversion.moc"
