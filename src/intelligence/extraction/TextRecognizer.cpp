#include "intelligence/extraction/TextRecognizer.h"

#include "intelligence/extraction/OCREngine.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// The installed data of each language: its tesseract name ("fra", "jpn"; a variant such as
// "jpn_vert" only when it is the language's one file).
QMap<QLocale::Language, QString> installedData()
{
    QMap<QLocale::Language, QString> data;
    const QStringList files = QDir(TextRecognizer::dataFolder())
                                  .entryList({QStringLiteral("*.traineddata")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString name = file.chopped(int(sizeof(".traineddata") - 1));
        const QString code = name.section(QLatin1Char('_'), 0, 0);
        const QLocale::Language language =
            QLocale::codeToLanguage(code, QLocale::ISO639Part2 | QLocale::ISO639Part3);
        if (language == QLocale::AnyLanguage || language == QLocale::C)
            continue;
        if (!data.contains(language) || !name.contains(QLatin1Char('_')))
            data.insert(language, name);
    }
    return data;
}

int dotsPerInch(const QImage& image)
{
    const int dpi = int(std::lround(image.dotsPerMeterY() * 0.0254));
    return std::clamp(dpi, 70, 2400);
}

} // namespace

TextRecognizer::TextRecognizer(TextExtractor::Recognition level, QList<QLocale> languages)
    : m_level(level)
    , m_languages(std::move(languages))
{
}

TextRecognizer::~TextRecognizer() = default;

QString TextRecognizer::dataFolder()
{
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    return prefix.isEmpty() ? QStringLiteral("/usr/share/tesseract-ocr/5/tessdata") : prefix;
}

QList<QLocale::Language> TextRecognizer::installedLanguages()
{
    return installedData().keys();
}

TextRecognizer::Availability TextRecognizer::availability()
{
    if (m_availability)
        return *m_availability;
    const auto data = installedData();
    QStringList names;
    for (const QLocale& language : std::as_const(m_languages)) {
        const QString name = data.value(language.language());
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    if (names.isEmpty()) {
        m_availability = Availability::noLanguageData;
        return *m_availability;
    }
    const bool fast = m_level == TextExtractor::Recognition::fast;
    // Each language more runs the line recogniser again on the words it is unsure of.
    if (fast)
        names = names.mid(0, 1);
    const QByteArray folder = QFile::encodeName(dataFolder());
    const QByteArray joined = names.join(QLatin1Char('+')).toUtf8();
    // The engine this thread loaded last, when it reads the same data.
    thread_local struct
    {
        QByteArray key;
        std::shared_ptr<OCRReader> engine;
    } last;
    const QByteArray key = folder + '\0' + joined + (fast ? "|fast" : "|accurate");
    if (last.engine && last.key == key) {
        m_engine = last.engine;
        m_availability = Availability::available;
        return *m_availability;
    }
    const OCREngine* ocr = OCREngine::instance();
    if (ocr == nullptr) {
        m_availability = Availability::engineMissing;
        return *m_availability;
    }
    std::shared_ptr<OCRReader> engine = ocr->load(folder, joined, fast);
    if (!engine) {
        m_availability = Availability::engineFailed;
        return *m_availability;
    }
    last = {key, engine};
    m_engine = std::move(engine);
    m_availability = Availability::available;
    return *m_availability;
}

QString TextRecognizer::text(const QImage& image, const std::stop_token& stop)
{
    if (image.isNull() || stop.stop_requested() || availability() != Availability::available)
        return {};
    const std::optional<QString> recognised = m_engine->read(image, dotsPerInch(image), stop);
    if (!recognised || stop.stop_requested())
        return {};
    QStringList lines;
    for (const QString& line : recognised->split(QLatin1Char('\n'))) {
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvane
