// EPUB books and HTML pages as text: the tag scanner, the package document, path resolution, the
// HTML conversion, and whole books made here, hostile ones included.

#include "TempTree.h"
#include "ZipWriter.h"
#include "execution/spreadsheets/ZipArchive.h"
#include "intelligence/extraction/EpubText.h"
#include "intelligence/extraction/HtmlText.h"
#include "intelligence/extraction/MarkupPiece.h"

#include <QTest>

using namespace quorvane;
using quorvane::test::TempTree;
using quorvane::test::ZipWriter;

namespace {

QByteArray package(const QByteArray& metadata, const QByteArray& manifest, const QByteArray& spine)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\">"
           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">" +
           metadata + "</metadata><manifest>" + manifest + "</manifest><spine toc=\"ncx\">" + spine +
           "</spine></package>";
}

QByteArray chapter(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE html><html><head><title>t</title>"
           "<style>p { color: red; }</style></head><body>" +
           body + "</body></html>";
}

QString normalised(const QString& text)
{
    return text.simplified();
}

} // namespace

class EpubHtmlTest : public QObject
{
    Q_OBJECT

private slots:
    void tagScanner()
    {
        const QString text = QStringLiteral("avant<dc:title id=\"t\">Titre</dc:title><item href=\"a\"/>"
                                            "<sans fin");
        const QList<MarkupPiece> pieces = markupPieces(text);
        QCOMPARE(pieces.size(), 4);
        QCOMPARE(pieces[0].name, u"dc:title");
        QCOMPARE(pieces[0].tag, u"dc:title id=\"t\"");
        QCOMPARE(pieces[0].content, u"Titre");
        QCOMPARE(pieces[1].name, u""); // an end tag
        QCOMPARE(pieces[2].name, u"item");
        QCOMPARE(pieces[2].tag, u"item href=\"a\"/");
        QCOMPARE(pieces[3].tag, u"sans fin");
        QCOMPARE(pieces[3].content, u"");
        QVERIFY(markupPieces(u"no markup").isEmpty());
        QCOMPARE(markupPieces(u"<<").size(), 2);
    }

    void attributes_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value"); // "<none>" when there is none
        QTest::newRow("plain") << "item id=\"c1\" href=\"ch1.xhtml\""
                               << "href"
                               << "ch1.xhtml";
        QTest::newRow("prefixed name is another attribute") << "item opf:id=\"x\" id=\"y\""
                                                            << "id"
                                                            << "y";
        QTest::newRow("only prefixed") << "item opf:id=\"x\""
                                       << "id"
                                       << "<none>";
        QTest::newRow("at the very start") << "id=\"x\""
                                           << "id"
                                           << "<none>";
        QTest::newRow("single quotes") << "item id='x'"
                                       << "id"
                                       << "<none>";
        QTest::newRow("spaces around equals") << "item id = \"x\""
                                              << "id"
                                              << "<none>";
        QTest::newRow("no closing quote") << "item id=\"x"
                                          << "id"
                                          << "<none>";
        QTest::newRow("entity kept") << "item href=\"a&amp;b\""
                                     << "href"
                                     << "a&amp;b";
        QTest::newRow("newline before") << "item\nid=\"n\""
                                        << "id"
                                        << "n";
        QTest::newRow("empty value") << "item id=\"\""
                                     << "id"
                                     << "";
    }
    void attributes()
    {
        QFETCH(QString, tag);
        QFETCH(QString, name);
        QFETCH(QString, value);
        const auto found = attributeValue(name, tag);
        QCOMPARE(found ? found->toString() : QStringLiteral("<none>"), value);
    }

    void packageDocument()
    {
        const QByteArray opf = package(
            "<dc:title>  Le Tour du monde\n</dc:title><dc:creator opf:role=\"aut\">Jules Verne</dc:creator>"
            "<dc:creator></dc:creator><dc:creator>A &amp; B</dc:creator><dc:language>fr</dc:language>",
            "<item id=\"c2\" href=\"wrong.xhtml\"/><item id=\"c1\" href=\"ch1.xhtml\" media-type=\"x\"/>"
            "<item id=\"c2\" href=\"ch2.xhtml\"/><item href=\"noid.xhtml\"/><item id='c3' href='c3.xhtml'/>",
            "<itemref idref=\"c2\"/><itemref idref=\"missing\"/><itemref linear=\"no\"/>"
            "<itemref idref=\"c1\"/><itemref idref=\"c3\"/>");
        const QString text = QString::fromUtf8(opf);
        QCOMPARE(packageMetadata(text), (QStringList{"Le Tour du monde", "Jules Verne", "A &amp; B"}));
        QCOMPARE(readingOrder(text), (QStringList{"ch2.xhtml", "ch1.xhtml"}));
    }

    void paths_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("entry");
        QTest::newRow("in the folder") << "Text/ch1.xhtml"
                                       << "OEBPS"
                                       << "OEBPS/Text/ch1.xhtml";
        QTest::newRow("at the root") << "ch1.xhtml"
                                     << ""
                                     << "ch1.xhtml";
        QTest::newRow("escaped space") << "chapitre%20un.xhtml"
                                       << "OEBPS"
                                       << "OEBPS/chapitre un.xhtml";
        QTest::newRow("escaped UTF-8") << "%C3%A9t%C3%A9.xhtml"
                                       << ""
                                       << "été.xhtml";
        QTest::newRow("fragment") << "ch1.xhtml#part2"
                                  << "OEBPS"
                                  << "OEBPS/ch1.xhtml";
        QTest::newRow("only a fragment") << "#top"
                                         << "OEBPS"
                                         << "OEBPS/top";
        QTest::newRow("only hashes") << "##"
                                     << "OEBPS"
                                     << "OEBPS/##";
        QTest::newRow("parent") << "../ch1.xhtml"
                                << "OEBPS"
                                << "ch1.xhtml";
        QTest::newRow("above the root") << "../../../ch1.xhtml"
                                        << "OEBPS"
                                        << "ch1.xhtml";
        QTest::newRow("dots and slashes") << "./a//./b/../c.xhtml"
                                          << "x/y"
                                          << "x/y/a/c.xhtml";
        QTest::newRow("leading slash") << "/abs.xhtml"
                                       << "OEBPS"
                                       << "OEBPS/abs.xhtml";
        QTest::newRow("invalid UTF-8 escape kept") << "a%FFb.xhtml"
                                                   << ""
                                                   << "a%FFb.xhtml";
        QTest::newRow("malformed escape kept") << "100%.xhtml#x"
                                               << ""
                                               << "100%.xhtml";
        QTest::newRow("escaped slash") << "a%2Fb.xhtml"
                                       << ""
                                       << "a/b.xhtml";
    }
    void paths()
    {
        QFETCH(QString, href);
        QFETCH(QString, base);
        QFETCH(QString, entry);
        QCOMPARE(resolvedPath(href, base), entry);
    }

    void html_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text"); // white space simplified
        QTest::newRow("tags become spaces") << "<p>Un <b>m</b>ot</p>"
                                            << "Un m ot";
        QTest::newRow("script and style")
            << "a<SCRIPT type=\"x\">if (a &lt; b) x();</Script>b<style>p{}</style>c"
            << "a b c";
        // A "<" inside a script starts a tag, which then hides the end tag that follows.
        QTest::newRow("less-than inside a script") << "a<script>if (a < b) x();</script>b"
                                                   << "a";
        QTest::newRow("self-closed script") << "a<script src=\"x\"/>b"
                                            << "a b";
        QTest::newRow("end of another element") << "<script>x</p>y</script>z"
                                                << "z";
        QTest::newRow("entities") << "a&nbsp;b &amp;nbsp; &lt;c&gt; &#233;"
                                  << "a b &nbsp; &lt;c&gt; &#233;";
        QTest::newRow("comment") << "a<!-- <b> -->c"
                                 << "a -->c";
        QTest::newRow("unterminated tag") << "texte <span class=\"x"
                                          << "texte";
        QTest::newRow("long tag name") << "<scriptandmorethansixteen>kept</scriptandmorethansixteen>"
                                       << "kept";
        QTest::newRow("doctype") << "<!DOCTYPE html><html>Bonjour</html>"
                                 << "Bonjour";
        QTest::newRow("script in a long tag") << "<script type=\"text/javascript\" src=\"a.js\">x</script>y"
                                              << "y";
        QTest::newRow("unclosed script") << "a<script>never closed"
                                         << "a";
    }
    void html()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(normalised(htmlText(html)), text);
    }

    // A book with a folder for its package, a title and two creators, a spine in another order than
    // the manifest, chapters named with escapes, a fragment and "..".
    void book()
    {
        TempTree tree;
        const QString path =
            ZipWriter()
                .stored("mimetype", "application/epub+zip")
                .deflated("META-INF/container.xml", "<container/>")
                .deflated("OEBPS/content.opf",
                          package("<dc:title>Voyage</dc:title><dc:creator>Ann</dc:creator>"
                                  "<dc:creator>Bob</dc:creator>",
                                  "<item id=\"a\" href=\"Text/chapitre%20un.xhtml\"/>"
                                  "<item id=\"b\" href=\"../notes.xhtml#n1\"/>"
                                  "<item id=\"c\" href=\"Text/absent.xhtml\"/>",
                                  "<itemref idref=\"b\"/><itemref idref=\"c\"/>"
                                  "<itemref idref=\"a\"/>"))
                .deflated("OEBPS/Text/chapitre un.xhtml", chapter("<p>Premier &amp; seul</p>"))
                .deflated("notes.xhtml", chapter("<p>Notes</p><script>var x;</script>"))
                .write(tree.path("livre.epub"));
        const QString text = epubText(path, 4000);
        QVERIFY(text.startsWith("Voyage. Ann. Bob\n"));
        QCOMPARE(normalised(text), QStringLiteral("Voyage. Ann. Bob t Notes t Premier & seul"));
        QCOMPARE(text.count(u'\n'), 2); // one line break before each chapter found
    }

    // Without a package document, or with one whose manifest the scanner cannot read, the pages are
    // read in natural name order; a book with neither gives its metadata line.
    void fallbackOrder_data()
    {
        QTest::addColumn<bool>("withPackage");
        QTest::newRow("no package document") << false;
        QTest::newRow("single-quoted manifest") << true;
    }
    void fallbackOrder()
    {
        QFETCH(bool, withPackage);
        TempTree tree;
        ZipWriter writer;
        if (withPackage)
            writer.deflated("content.OPF", package("<dc:title>T</dc:title>", "<item id='a' href='c10.html'/>",
                                                   "<itemref idref='a'/>"));
        writer.deflated("c10.html", "<p>dix</p>")
            .deflated("C2.XHTML", "<p>deux</p>")
            .deflated("image.png", "<p>png</p>")
            .deflated("c1.htm", "<p>un</p>");
        const QString text = epubText(writer.write(tree.path("livre.epub")), 4000);
        QCOMPARE(normalised(text),
                 withPackage ? QStringLiteral("T un deux dix") : QStringLiteral("un deux dix"));
    }

    void budgetAndChapterLimit()
    {
        TempTree tree;
        ZipWriter writer;
        QByteArray manifest, spine;
        for (int i = 1; i <= 60; ++i) {
            const QByteArray n = QByteArray::number(i);
            manifest += "<item id=\"c" + n + "\" href=\"c" + n + ".xhtml\"/>";
            spine += "<itemref idref=\"c" + n + "\"/>";
            writer.deflated("c" + n + ".xhtml",
                            "<p>chapitre" + n + " " + QByteArray(i == 2 ? 50 : 1, 'x') + "</p>");
        }
        writer.deflated("book.opf", package("", manifest, spine));
        const QString path = writer.write(tree.path("livre.epub"));

        // 50 chapters at most.
        const QStringList words = normalised(epubText(path, 1'000'000)).split(u' ');
        QVERIFY(words.contains("chapitre50"));
        QVERIFY(!words.contains("chapitre51"));
        // A chapter that starts under the budget is taken whole; none starts after it.
        const QString cut = epubText(path, 20);
        QVERIFY(cut.contains(QString(50, u'x')));
        QVERIFY(!cut.contains("chapitre3"));
        QCOMPARE(epubText(path, 0), QString());
    }

    void unreadableBooks()
    {
        TempTree tree;
        QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, epubText(tree.file("a.epub", "not a zip"), 100));
        // An encrypted chapter ends the whole reader.
        ZipWriter writer;
        writer.deflated("a.xhtml", "<p>lisible</p>");
        writer.add({.name = "b.xhtml", .content = "<p>secret</p>", .encrypted = true});
        QVERIFY_THROWS_EXCEPTION(ZipArchive::Unreadable, epubText(writer.write(tree.path("b.epub")), 100));
        // An archive without pages or package gives nothing and is no error.
        QCOMPARE(epubText(ZipWriter().deflated("x.txt", "x").write(tree.path("c.epub")), 100), QString());
    }

    // Bytes that are not UTF-8, deep nesting, ten thousand entries and parts compressed a thousand
    // times over: no crash, no error beyond the archive's own, and only what the limits let through.
    void hostileBooks()
    {
        TempTree tree;

        const QByteArray invalid = "<p>caf\xe9 \xff\xfe ok</p>";
        const QString text =
            epubText(ZipWriter().deflated("a.xhtml", invalid).write(tree.path("u.epub")), 100);
        QVERIFY(text.contains(u'\uFFFD'));
        QVERIFY(text.contains("ok"));

        const QByteArray deep =
            QByteArray("<div>").repeated(200'000) + "fond" + QByteArray("</div>").repeated(200'000);
        QVERIFY(
            epubText(ZipWriter().deflated("a.xhtml", deep).write(tree.path("d.epub")), 100).contains("fond"));

        ZipWriter many;
        for (int i = 0; i < 10'000; ++i)
            many.stored("p" + QByteArray::number(i) + ".xhtml", "<p>page</p>");
        const QString manyText = epubText(many.write(tree.path("m.epub")), 1'000'000);
        QCOMPARE(manyText.count("page"), 50);

        // 1 GB of "<" once inflated; only the first 2,000,000 bytes are ever produced.
        const QByteArray bomb = ZipWriter::rawDeflate(QByteArray(20'000'000, '<'), 9);
        ZipWriter bombs;
        bombs.add({.name = "content.opf",
                   .content = QByteArray(20'000'000, '<'),
                   .method = 8,
                   .data = bomb,
                   .recordedSize = 0xFFFFFFFF});
        bombs.add({.name = "a.xhtml",
                   .content = QByteArray(20'000'000, '<'),
                   .method = 8,
                   .data = bomb,
                   .recordedSize = 0xFFFFFFFF});
        QCOMPARE(normalised(epubText(bombs.write(tree.path("b.epub")), 100)), QString());
    }
};

QTEST_GUILESS_MAIN(EpubHtmlTest)
#include "tst_epub_html.moc"
