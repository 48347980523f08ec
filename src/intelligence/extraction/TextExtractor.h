#pragma once

#include "core/Path.h"

#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>
#include <memory>
#include <optional>
#include <stop_token>

namespace quorvane {

class MediaDescriber;
class PDFDocument;

// Turns one file into a short text that says what it holds: the text of documents, the recognised
// text of images and scanned pages, a description of images, videos and sound. It never fails: a
// file that cannot be read, is too large, locked, of a kind it does not handle or holds no text
// gives the empty string. Everything runs on this machine; no file is changed.
//
// A plain value: several files may be read at once from different threads with one extractor.
class TextExtractor
{
public:
    // The longest side, in pixels, a picture is read at for its text (larger ones are reduced).
    static constexpr int largestImageSide = 4000;

    // How images and pages without a text layer are recognised: quickly, on a reduced image, or
    // with the engine's full page analysis.
    enum class Recognition
    {
        fast,
        accurate
    };

    // The limit is in characters (grapheme clusters) of the returned text; one below zero counts as
    // zero and one whose working budget would overflow is lowered to the largest that does not.
    explicit TextExtractor(Recognition recognition = Recognition::accurate, qsizetype limit = 1000,
                           std::shared_ptr<const MediaDescriber> describer = {});

    Recognition recognition() const { return m_recognition; }
    void setRecognition(Recognition recognition) { m_recognition = recognition; }
    qsizetype limit() const { return m_limit; }
    void setLimit(qsizetype limit);
    const std::shared_ptr<const MediaDescriber>& describer() const { return m_describer; }
    void setDescriber(std::shared_ptr<const MediaDescriber> describer) { m_describer = std::move(describer); }
    // Once this token is triggered, reading stops as soon as it can (between pages, inside a
    // picture's decoding, at once in text recognition, before a description) and what was read so
    // far is the text.
    const std::stop_token& stop() const { return m_stop; }
    void setStop(std::stop_token stop) { m_stop = std::move(stop); }

    // The working budget, 4 × limit characters: the readers that gather text from several parts
    // (pages, archive parts, chapters) take no new part once they hold that many. Larger than the
    // limit because normalising the text can shrink it; the cut to the limit comes last.
    qsizetype budget() const { return 4 * m_limit; }

    // The text of any file as one line of at most limit characters, the empty string on any failure:
    // the reader is picked by the file's extension, then by its type (dispatchedText), with this
    // extractor's readers of PDFs, pictures, sound, video and plain text.
    QString text(const Path& file) const;

    // The recognised text of the preview picture that an iWork document saved as a single file
    // carries (iWorkPreviewImage), always at the accurate level; empty without one.
    QString previewImageText(const Path& file) const;

    // The size gate of archives and word-processor documents (isSmallEnoughForExtraction).
    static bool isSmallEnough(const Path& file);

    // The text of a plain-text file: its first 64,000 bytes as UTF-16 when they start with a
    // byte-order mark, else as UTF-8 (up to three trailing bytes dropped, for a read that stopped
    // inside a character), else as Windows-1252, else as Latin-1. Empty when nothing can be read.
    static QString plainText(const Path& file);

    // The text of the first five pages of a PDF: each page's text layer, or the recognised text of
    // the rendered page when its layer holds fewer than 20 characters; each page's text followed by
    // a line break. Empty for a PDF that cannot be opened or needs a password, and while the PDF
    // engine is unavailable.
    QString pdfText(const Path& file) const;

    // The page of a document opened for plain rendering, rendered on white in 8-bit gray: at most
    // twice its size in points and at most 4000 pixels on its long side, its rotation applied. None
    // when a side is below one pixel or the page cannot be rendered.
    static std::optional<QImage> pageImage(const PDFDocument& document, int page);

    // The text recognised in the image at the extractor's level, in the languages of
    // recognitionLanguages; lines joined with "\n". Empty when nothing is recognised.
    QString recognizedText(const QImage& image) const;

    // The languages the user is likely to write: the user's first language when it is neither
    // French nor English, then French (France) and English (United States).
    static QList<QLocale> preferredRecognitionLanguages();
    // The preferred languages, in their order, whose language is among the supported ones.
    static QList<QLocale> recognitionLanguages(const QList<QLocale::Language>& supported);

    // The recognised text of an image file (at most 4000 pixels on its long side, upright) when it
    // has words, else a description of the image. Empty when the file holds no readable image.
    QString imageText(const Path& file) const;

    // Whether the text holds at least three runs of two or more letters.
    static bool hasWords(const QString& text);

    // The describer's answer for the image, else its classification labels, else the empty string.
    QString imageDescription(const QImage& image) const;
    // The describer's transcript of the file's sound, else the engine's, else the empty string.
    QString audioText(const Path& file) const;
    // A description of the video's frame, its prefix made "Vidéo : ", and the text of its sound,
    // joined with ". ".
    QString videoText(const Path& file) const;

    friend bool operator==(const TextExtractor&, const TextExtractor&) = default;

private:
    Recognition m_recognition;
    qsizetype m_limit = 0;
    std::shared_ptr<const MediaDescriber> m_describer;
    std::stop_token m_stop;
};

} // namespace quorvane
