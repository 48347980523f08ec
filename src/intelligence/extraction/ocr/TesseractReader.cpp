#include "intelligence/extraction/ocr/TesseractReader.h"

#include <QColorSpace>
#include <QLoggingCategory>
#include <algorithm>
#include <condition_variable>
#include <leptonica/allheaders.h>
#include <mutex>
#include <omp.h>
#include <pthread.h>
#include <system_error>
#include <tesseract/ocrclass.h>

namespace quorvane {

namespace {

// Where the reading stands: each page as the engine starts on its layout analysis, once the picture
// is thresholded, which nothing seen from outside (the page's thread runs for both) tells.
Q_LOGGING_CATEGORY(pagesLog, "quorvane.ocr.pages", QtWarningMsg)

// The picture as 8-bit gray in the engine's own layout, converted a band of rows at a time: the
// engine takes it as it is, and no other gray copy of the whole picture is made. None once the stop
// token is triggered.
Pix* grayPicture(const QImage& image, const std::stop_token& stop)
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
        if (band.isNull() || stop.stop_requested()) {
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

// The text the engine recognises in the picture; none when it fails or once the stop token is
// triggered. Runs on the page's own thread.
std::optional<QString> recognised(tesseract::TessBaseAPI& engine, Pix* gray, int dotsPerInch,
                                  const std::stop_token& stop)
{
    if (stop.stop_requested())
        return std::nullopt;
    const CallingThreadOnly oneThread;
    engine.SetImage(gray); // the engine keeps its own reference
    engine.SetSourceResolution(dotsPerInch);
    // Thresholded first, which the layout analysis then takes as it is: a stop that comes meanwhile
    // spares the analysis.
    Pix* binary = engine.GetThresholdedImage();
    pixDestroy(&binary);
    // The engine asks its monitor, line after line, whether to give up.
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = [](void* token, int) {
        return static_cast<const std::stop_token*>(token)->stop_requested();
    };
    monitor.cancel_this = const_cast<std::stop_token*>(&stop);
    std::optional<QString> text;
    qCDebug(pagesLog) << "layout analysis of the page";
    if (!stop.stop_requested() && engine.Recognize(&monitor) == 0 && !stop.stop_requested()) {
        const std::unique_ptr<char[]> recognised(engine.GetUTF8Text());
        if (recognised)
            text = QString::fromUtf8(recognised.get());
    }
    engine.Clear();
    return text;
}

} // namespace

// One page under way: what its thread gives the reader, which may have stopped waiting for it.
struct TesseractReader::Page
{
    std::stop_token stop;
    std::mutex mutex;
    std::condition_variable_any ended;
    bool done = false;
    std::optional<QString> text;
};

TesseractReader::TesseractReader(std::unique_ptr<tesseract::TessBaseAPI> engine)
    : m_engine(std::move(engine))
{
}

TesseractReader::~TesseractReader()
{
    // The engine is not destroyed under a page given up on, which ends at its first line.
    if (m_pageThread.joinable())
        m_pageThread.join();
}

bool TesseractReader::lastPageEnded(const std::stop_token& stop)
{
    if (!m_pageThread.joinable())
        return true;
    {
        std::unique_lock lock(m_page->mutex);
        if (!m_page->ended.wait(lock, stop, [this] { return m_page->done; }))
            return false;
    }
    m_pageThread.join();
    return true;
}

std::optional<QString> TesseractReader::read(const QImage& image, int dotsPerInch,
                                             const std::stop_token& stop)
{
    if (!lastPageEnded(stop))
        return std::nullopt;
    Pix* gray = grayPicture(image, stop);
    if (!gray)
        return std::nullopt;
    auto page = std::make_shared<Page>();
    page->stop = stop;
    try {
        m_pageThread = std::thread([engine = m_engine.get(), gray, dotsPerInch, page]() mutable {
            ::pthread_setname_np(::pthread_self(), pageThreadName);
            std::optional<QString> text;
            try {
                text = recognised(*engine, gray, dotsPerInch, page->stop);
            } catch (...) {
                // A failure of the engine recognises nothing, as its refusals do: nothing is thrown
                // out of the page's thread.
            }
            pixDestroy(&gray);
            {
                const std::lock_guard lock(page->mutex);
                page->text = std::move(text);
                page->done = true;
            }
            page->ended.notify_all();
        });
    } catch (const std::system_error&) {
        pixDestroy(&gray);
        return std::nullopt;
    }
    m_page = std::move(page);
    if (!lastPageEnded(stop))
        return std::nullopt;
    return m_page->text;
}

} // namespace quorvane
