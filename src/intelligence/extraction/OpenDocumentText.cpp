#include "intelligence/extraction/OpenDocumentText.h"

#include "execution/spreadsheets/ZipArchive.h"
#include "intelligence/extraction/QualifiedXmlHandler.h"

namespace quorvane {

namespace {

constexpr qint64 openDocumentTextPartLimit = 2'000'000;

// Character data inside paragraphs and headings, outside the elements that hold no running text.
class ParagraphCollector final : public QualifiedXmlHandler
{
public:
    void startElement(QStringView name) override
    {
        if (m_hidden > 0 || isHidden(name)) {
            ++m_hidden;
            return;
        }
        if (name == u"text:p" || name == u"text:h")
            ++m_paragraphs;
        else if (m_paragraphs > 0 && name == u"text:tab")
            m_text.append(u'\t');
        else if (m_paragraphs > 0 && name == u"text:line-break")
            m_text.append(u'\n');
        else if (m_paragraphs > 0 && name == u"text:s")
            m_text.append(u' '); // runs of several spaces count as one once normalised
    }
    void characters(QStringView text) override
    {
        if (m_hidden == 0 && m_paragraphs > 0)
            m_text.append(text);
    }
    void endElement(QStringView name) override
    {
        if (m_hidden > 0) {
            --m_hidden;
            return;
        }
        if ((name == u"text:p" || name == u"text:h") && m_paragraphs > 0) {
            --m_paragraphs;
            m_text.append(u'\n');
        }
    }

    QString text() const { return m_text; }

private:
    static bool isHidden(QStringView name)
    {
        return name == u"text:note" || name == u"office:annotation" || name == u"text:tracked-changes" ||
               name == u"text:note-citation";
    }

    int m_paragraphs = 0; // depth of paragraphs (a note's paragraphs sit inside one)
    int m_hidden = 0;     // depth inside an element whose text is left out
    QString m_text;
};

} // namespace

QString openDocumentText(const Path& file)
{
    const ZipArchive archive = ZipArchive::fromFile(file);
    for (const ZipArchive::Entry& entry : archive.entries()) {
        if (entry.name != u"content.xml")
            continue;
        ParagraphCollector collector;
        parseQualifiedXml(archive.contents(entry, openDocumentTextPartLimit), collector);
        return collector.text();
    }
    return {};
}

} // namespace quorvane
