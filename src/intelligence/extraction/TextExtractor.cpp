#include "intelligence/extraction/TextExtractor.h"

#include "core/TextRules.h"
#include "execution/images/ImageConversion.h"
#include "intelligence/extraction/IWorkPreview.h"
#include "intelligence/extraction/MediaDescriber.h"
#include "intelligence/extraction/MediaText.h"
#include "intelligence/extraction/PDFTextReader.h"
#include "intelligence/extraction/SizeGate.h"
#include "intelligence/extraction/TextDispatch.h"
#include "intelligence/extraction/TextRecognizer.h"
#include "platform/RegularFile.h"

#include <QStringDecoder>
#include <algorithm>
#include <limits>
#include <unistd.h>

namespace quorvane {

namespace {

constexpr qint64 plainTextBytes = 64'000;

// The bytes as a whole text in the encoding; none when they are not valid in it.
std::optional<QString> decoded(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    // The UTF-16 decoder lets a lone surrogate through.
    if (decoder.hasError() || !text.isValidUtf16())
        return std::nullopt;
    return text;
}

QString decodedPlainText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // The decoder follows the mark and drops it.
        return decoded(QStringConverter::Utf16, bytes).value_or(QString());
    }
    // A read that stopped inside a character leaves up to three bytes of it at the end.
    for (qsizetype dropped = 0; dropped <= 3 && dropped < bytes.size(); ++dropped) {
        if (auto text = decoded(QStringConverter::Utf8, QByteArrayView(bytes).chopped(dropped)))
            return *text;
    }
    QStringDecoder windows1252("windows-1252");
    if (windows1252.isValid()) {
        QString text = windows1252.decode(bytes);
        if (!windows1252.hasError())
            return text;
    }
    return decoded(QStringConverter::Latin1, bytes).value_or(QString());
}

} // namespace

TextExtractor::TextExtractor(Recognition recognition, qsizetype limit,
                             std::shared_ptr<const MediaDescriber> describer)
    : m_recognition(recognition)
    , m_describer(std::move(describer))
{
    setLimit(limit);
}

void TextExtractor::setLimit(qsizetype limit)
{
    m_limit = std::clamp<qsizetype>(limit, 0, std::numeric_limits<qsizetype>::max() / 4);
}

bool TextExtractor::isSmallEnough(const Path& file)
{
    return isSmallEnoughForExtraction(file);
}

QString TextExtractor::plainText(const Path& file)
{
    // Only a regular file is opened, so a pipe or a device never holds the reader.
    const auto opened = platform::RegularFile::open(file);
    if (!opened.isOpen())
        return {};
    QByteArray bytes(plainTextBytes, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(opened.fd(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    if (bytes.isEmpty())
        return {};
    return decodedPlainText(bytes);
}

QString TextExtractor::pdfText(const Path& file) const
{
    return PDFTextReader::text(file, *this);
}

std::optional<QImage> TextExtractor::pageImage(const PDFDocument& document, int page)
{
    return PDFTextReader::pageImage(document, page);
}

QString TextExtractor::recognizedText(const QImage& image) const
{
    return TextRecognizer(m_recognition, recognitionLanguages(TextRecognizer::installedLanguages()))
        .text(image, m_stop);
}

QList<QLocale> TextExtractor::preferredRecognitionLanguages()
{
    QList<QLocale> candidates{QLocale(QLocale::French, QLocale::France),
                              QLocale(QLocale::English, QLocale::UnitedStates)};
    const QStringList userLanguages = QLocale().uiLanguages();
    if (!userLanguages.isEmpty()) {
        const QLocale first(userLanguages.first());
        if (first.language() != QLocale::French && first.language() != QLocale::English)
            candidates.prepend(first);
    }
    return candidates;
}

QList<QLocale> TextExtractor::recognitionLanguages(const QList<QLocale::Language>& supported)
{
    QList<QLocale> languages;
    for (const QLocale& candidate : preferredRecognitionLanguages()) {
        if (supported.contains(candidate.language()))
            languages.append(candidate);
    }
    return languages;
}

QString TextExtractor::imageText(const Path& file) const
{
    const auto image = readImageFile(file, largestImageSide, m_stop);
    if (!image)
        return {};
    QString text = recognizedText(*image);
    if (hasWords(text) || m_stop.stop_requested())
        return text;
    return imageDescription(*image);
}

bool TextExtractor::hasWords(const QString& text)
{
    const QStringList runs = text::letterRuns(text);
    return std::count_if(runs.begin(), runs.end(),
                         [](const QString& run) { return text::characterCount(run) >= 2; }) >= 3;
}

QString TextExtractor::imageDescription(const QImage& image) const
{
    if (m_describer) {
        if (auto answer = m_describer->describe(image); answer && !answer->isEmpty())
            return *answer;
    }
    return MediaText::labels(image);
}

QString TextExtractor::audioText(const Path& file) const
{
    if (m_describer) {
        if (auto answer = m_describer->transcribe(file); answer && !answer->isEmpty())
            return *answer;
    }
    return MediaText::transcript(file, m_limit);
}

QString TextExtractor::videoText(const Path& file) const
{
    QStringList parts;
    if (const auto frame = MediaText::frame(file)) {
        QString description = imageDescription(*frame);
        if (description.startsWith(MediaText::imagePrefix))
            description.replace(0, MediaText::imagePrefix.size(), MediaText::videoPrefix);
        if (!description.isEmpty())
            parts.append(description);
    }
    if (QString sound = audioText(file); !sound.isEmpty())
        parts.append(sound);
    return parts.join(QStringLiteral(". "));
}

QString TextExtractor::text(const Path& file) const
{
    if (m_stop.stop_requested())
        return {};
    TextReaders readers;
    readers.limit = m_limit;
    readers.budget = budget();
    readers.pdf = [this](const Path& path) { return pdfText(path); };
    readers.preview = [this](const Path& path) { return previewImageText(path); };
    readers.image = [this](const Path& path) { return imageText(path); };
    readers.video = [this](const Path& path) { return videoText(path); };
    readers.audio = [this](const Path& path) { return audioText(path); };
    readers.plain = &TextExtractor::plainText;
    return dispatchedText(file, readers);
}

QString TextExtractor::previewImageText(const Path& file) const
{
    const QImage preview = iWorkPreviewImage(file, m_stop);
    if (preview.isNull())
        return {};
    TextExtractor accurate = *this;
    accurate.setRecognition(Recognition::accurate);
    return accurate.recognizedText(preview);
}

} // namespace quorvane
