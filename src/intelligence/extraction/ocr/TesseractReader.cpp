#include "intelligence/extraction/ocr/TesseractReader.h"

#include <QColorSpace>
#include <algorithm>
#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/ocrclass.h>

namespace quorvane {

namespace {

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
} // namespace

TesseractReader::TesseractReader(std::unique_ptr<tesseract::TessBaseAPI> engine)
    : m_engine(std::move(engine))
{
}

std::optional<QString> TesseractReader::read(const QImage& image, int dotsPerInch,
                                             const std::stop_token& stop)
{
    Pix* gray = grayPicture(image);
    if (!gray)
        return std::nullopt;
    const CallingThreadOnly oneThread;
    m_engine->SetImage(gray); // the engine keeps its own reference
    pixDestroy(&gray);
    m_engine->SetSourceResolution(dotsPerInch);
    // The engine asks its monitor, word after word, whether to give up.
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = [](void* token, int) {
        return static_cast<const std::stop_token*>(token)->stop_requested();
    };
    monitor.cancel_this = const_cast<std::stop_token*>(&stop);
    if (m_engine->Recognize(&monitor) != 0 || stop.stop_requested()) {
        m_engine->Clear();
        return std::nullopt;
    }
    const std::unique_ptr<char[]> recognised(m_engine->GetUTF8Text());
    m_engine->Clear();
    if (!recognised)
        return std::nullopt;
    return QString::fromUtf8(recognised.get());
}

} // namespace quorvane
