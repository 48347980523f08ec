#include "intelligence/extraction/TextRecognizer.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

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

// The picture as 8-bit gray in the engine's own layout, converted a band of rows at a time: the
// engine takes it as it is, and no other gray copy of the whole picture is made.
Pix* grayPicture(const QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    Pix* picture = pixCreate(width, height, 8);
    if (!picture)
        return nullptr;
    l_uint32* const data = pixGetData(picture);
    const qsizetype wordsPerLine = pixGetWpl(picture);
    constexpr int bandRows = 64;
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        QImage band(image.constScanLine(top), width, rows, image.bytesPerLine(), image.format());
        band.setColorTable(image.colorTable());
        band.setColorSpace(image.colorSpace());
        if (band.format() != QImage::Format_Grayscale8)
            band.convertTo(QImage::Format_Grayscale8);
        if (band.isNull()) {
            pixDestroy(&picture);
            return nullptr;
        }
        for (int y = 0; y < rows; ++y) {
            const uchar* gray = band.constScanLine(y);
            l_uint32* line = data + (top + y) * wordsPerLine;
            for (int x = 0; x < width; ++x)
                SET_DATA_BYTE(line, x, gray[x]);
        }
    }
    return picture;
}

// The engine's parallel loops wait for one another by spinning: a page read on four threads takes
// about three times the processor time of one thread for the same wall time, and minutes instead of
// seconds on a busy machine. So while it reads a page every parallel region runs on the calling
// thread alone (no thread of the runtime's pool is started); pages of several files are read at once
// on threads of their own. The runtime keeps these settings per thread: other libraries' parallel
// loops on other threads, and on this one afterwards, keep theirs.
class CallingThreadOnly
{
public:
    CallingThreadOnly()
        : m_dynamic(omp_get_dynamic())
        , m_levels(omp_get_max_active_levels())
    {
        omp_set_dynamic(0);
        omp_set_max_active_levels(0);
    }
    ~CallingThreadOnly()
    {
        omp_set_dynamic(m_dynamic);
        omp_set_max_active_levels(m_levels);
    }
    CallingThreadOnly(const CallingThreadOnly&) = delete;
    CallingThreadOnly& operator=(const CallingThreadOnly&) = delete;

private:
    int m_dynamic;
    int m_levels;
};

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
        std::shared_ptr<tesseract::TessBaseAPI> engine;
    } last;
    const QByteArray key = folder + '\0' + joined + (fast ? "|fast" : "|accurate");
    if (last.engine && last.key == key) {
        m_engine = last.engine;
        m_availability = Availability::available;
        return *m_availability;
    }
    auto engine = std::make_shared<tesseract::TessBaseAPI>();
    // Warnings (an image without resolution, a line too small) are the engine's business only.
    engine->SetVariable("debug_file", "/dev/null");
    // Lines read with little confidence are read again inverted (light text on dark) unless fast.
    if (fast)
        engine->SetVariable("tessedit_do_invert", "0");
    if (engine->Init(folder.constData(), joined.constData(), tesseract::OEM_LSTM_ONLY) != 0) {
        m_availability = Availability::engineFailed;
        return *m_availability;
    }
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    last = {key, engine};
    m_engine = std::move(engine);
    m_availability = Availability::available;
    return *m_availability;
}

QString TextRecognizer::text(const QImage& image, const std::stop_token& stop)
{
    if (image.isNull() || stop.stop_requested() || availability() != Availability::available)
        return {};
    Pix* gray = grayPicture(image);
    if (!gray)
        return {};
    const CallingThreadOnly oneThread;
    m_engine->SetImage(gray); // the engine keeps its own reference
    pixDestroy(&gray);
    m_engine->SetSourceResolution(dotsPerInch(image));
    // The engine asks its monitor, word after word, whether to give up.
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = [](void* token, int) {
        return static_cast<const std::stop_token*>(token)->stop_requested();
    };
    monitor.cancel_this = const_cast<std::stop_token*>(&stop);
    if (m_engine->Recognize(&monitor) != 0 || stop.stop_requested()) {
        m_engine->Clear();
        return {};
    }
    const std::unique_ptr<char[]> recognised(m_engine->GetUTF8Text());
    m_engine->Clear();
    if (!recognised)
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(recognised.get()).split(QLatin1Char('\n'))) {
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvane
