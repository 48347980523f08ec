#include "app/ExtensionChoice.h"

#include <QCoreApplication>

namespace quorvane {

namespace {

QString choiceText(const char* text)
{
    return QCoreApplication::translate("ExtensionChoice", text);
}

// "En <label>", one pattern so that a language can move or change its fixed part.
QString inFormat(const QString& label)
{
    return choiceText("En %1").arg(label);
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
            inFormatChoice(choiceText("JPG"), choiceText("Une copie en JPG"),
                           RuleAction::convert(Image::toJPEG)),
            inFormatChoice(choiceText("PNG"), choiceText("Une copie en PNG"),
                           RuleAction::convert(Image::toPNG)),
            inFormatChoice(choiceText("HEIC"), choiceText("Une copie en HEIC, plus légère"),
                           RuleAction::convert(Image::toHEIC)),
            inFormatChoice(choiceText("PDF"), choiceText("Une copie en PDF"),
                           RuleAction::convert(Image::toPDF)),
            ExtensionChoice{choiceText("Compresser"), choiceText("Une copie plus légère, en JPG"),
                            RuleAction::convert(Image::reduce), choiceText("Compresser")},
        };
    case ConversionFamily::documents:
        return {
            inFormatChoice(choiceText("DOCX"), choiceText("Une copie Word"),
                           RuleAction::convertDocument(Format::docx)),
            inFormatChoice(choiceText("ODT"), choiceText("Une copie OpenDocument"),
                           RuleAction::convertDocument(Format::odt)),
            inFormatChoice(choiceText("RTF"), choiceText("Une copie en texte enrichi"),
                           RuleAction::convertDocument(Format::rtf)),
            inFormatChoice(choiceText("TXT"), choiceText("Le texte seul"),
                           RuleAction::convertDocument(Format::txt)),
            inFormatChoice(choiceText("HTML"), choiceText("Une page web"),
                           RuleAction::convertDocument(Format::html)),
        };
    case ConversionFamily::pdfs:
        return {ExtensionChoice{choiceText("Images"), choiceText("Une image par page"),
                                RuleAction::pdfToImages(), choiceText("En images")}};
    case ConversionFamily::videos:
        return {
            ExtensionChoice{choiceText("MP4"), choiceText("Une copie que tout lit"),
                            RuleAction::convertVideo(Video::toMP4), choiceText("En MP4")},
            // QuickTime's container, which video editors on Linux read too.
            ExtensionChoice{choiceText("MOV"), choiceText("Une copie QuickTime, pour le montage"),
                            RuleAction::convertVideo(Video::toMOV), choiceText("En MOV")},
            ExtensionChoice{choiceText("Compresser"), choiceText("Une copie plus légère, en 720p"),
                            RuleAction::convertVideo(Video::reduce), choiceText("Compresser")},
            ExtensionChoice{choiceText("Son"), choiceText("La bande son seule, en M4A"),
                            RuleAction::convertVideo(Video::audio), choiceText("Le son seul")},
        };
    case ConversionFamily::spreadsheets:
        return {ExtensionChoice{choiceText("CSV"), choiceText("Une copie en CSV, une par feuille"),
                                RuleAction::spreadsheetToCSV(), choiceText("En CSV")}};
    }
    return extensionChoices(ConversionFamily::images);
}

} // namespace quorvane
