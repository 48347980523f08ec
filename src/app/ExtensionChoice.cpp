#include "app/ExtensionChoice.h"

#include <QCoreApplication>

namespace quorvane {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ExtensionChoice", text);
}

// "En <label>", one pattern so that a language can move or change its fixed part.
QString inFormat(const QString& label)
{
    return tr("En %1").arg(label);
}

ExtensionChoice inFormatChoice(const QString& label, const QString& detail, RuleAction action)
{
    return ExtensionChoice{label, detail, std::move(action), inFormat(label)};
}

} // namespace

QList<ExtensionChoice> extensionChoices(ConversionFamily family)
{
    using Image = ConvertImages::Kind;
    using Format = ConvertDocuments::Format;
    using Video = ConvertVideos::Kind;
    switch (family) {
    case ConversionFamily::images:
        return {
            inFormatChoice(tr("JPG"), tr("Une copie en JPG"), RuleAction::convert(Image::toJPEG)),
            inFormatChoice(tr("PNG"), tr("Une copie en PNG"), RuleAction::convert(Image::toPNG)),
            inFormatChoice(tr("HEIC"), tr("Une copie en HEIC, plus légère"),
                           RuleAction::convert(Image::toHEIC)),
            inFormatChoice(tr("PDF"), tr("Une copie en PDF"), RuleAction::convert(Image::toPDF)),
            ExtensionChoice{tr("Compresser"), tr("Une copie plus légère, en JPG"),
                            RuleAction::convert(Image::reduce), tr("Compresser")},
        };
    case ConversionFamily::documents:
        return {
            inFormatChoice(tr("DOCX"), tr("Une copie Word"), RuleAction::convertDocument(Format::docx)),
            inFormatChoice(tr("ODT"), tr("Une copie OpenDocument"), RuleAction::convertDocument(Format::odt)),
            inFormatChoice(tr("RTF"), tr("Une copie en texte enrichi"),
                           RuleAction::convertDocument(Format::rtf)),
            inFormatChoice(tr("TXT"), tr("Le texte seul"), RuleAction::convertDocument(Format::txt)),
            inFormatChoice(tr("HTML"), tr("Une page web"), RuleAction::convertDocument(Format::html)),
        };
    case ConversionFamily::pdfs:
        return {ExtensionChoice{tr("Images"), tr("Une image par page"), RuleAction::pdfToImages(),
                                tr("En images")}};
    case ConversionFamily::videos:
        return {
            ExtensionChoice{tr("MP4"), tr("Une copie que tout lit"), RuleAction::convertVideo(Video::toMP4),
                            tr("En MP4")},
            // QuickTime's container, which video editors on Linux read too.
            ExtensionChoice{tr("MOV"), tr("Une copie QuickTime, pour le montage"),
                            RuleAction::convertVideo(Video::toMOV), tr("En MOV")},
            ExtensionChoice{tr("Compresser"), tr("Une copie plus légère, en 720p"),
                            RuleAction::convertVideo(Video::reduce), tr("Compresser")},
            ExtensionChoice{tr("Son"), tr("La bande son seule, en M4A"),
                            RuleAction::convertVideo(Video::audio), tr("Le son seul")},
        };
    case ConversionFamily::spreadsheets:
        return {ExtensionChoice{tr("CSV"), tr("Une copie en CSV, une par feuille"),
                                RuleAction::spreadsheetToCSV(), tr("En CSV")}};
    }
    return extensionChoices(ConversionFamily::images);
}

} // namespace quorvane
