#include "ui/quicklook/QuickLookLoader.h"

#include "core/Paths.h"
#include "execution/documents/PDFEngine.h"
#include "execution/images/ImageConversion.h"
#include "intelligence/extraction/MediaText.h"
#include "intelligence/extraction/TextExtractor.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvane {

namespace {

// The file's type from its name and first bytes, read through a descriptor that never waits (a
// named pipe in a results list must not hold the loader).
QMimeType fileType(const Path& path, const platform::RegularFile& opened)
{
    static const QMimeDatabase database;
    QFile file;
    if (opened.isOpen() && file.open(opened.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return database.mimeTypeForFileNameAndData(lastComponent(path), &file);
    return database.mimeTypeForFile(lastComponent(path), QMimeDatabase::MatchExtension);
}

// The first page on white, as large as fits the box.
std::optional<QImage> firstPage(const Path& path, int& pageCount)
{
    // Without the PDF engine the card stands in for the page.
    const PDFEngine* engine = PDFEngine::instance();
    if (engine == nullptr)
        return std::nullopt;
    const auto opened = platform::RegularFile::open(path);
    if (!opened.isOpen())
        return std::nullopt;
    const std::unique_ptr<PDFDocument> document =
        engine->open(opened.procPath(), PDFEngine::Rendering::smooth);
    if (!document || document->isLocked() || document->pageCount() < 1)
        return std::nullopt;
    // Turned by the page's own rotation.
    const QSizeF points = document->pageSize(0).value_or(QSizeF());
    if (!(points.width() > 0) || !(points.height() > 0))
        return std::nullopt;
    const QSize box = QuickLookLoader::pictureBox;
    const double scale = std::min(box.width() / points.width(), box.height() / points.height());
    const int width = std::max(1, int(std::lround(points.width() * scale)));
    const int height = std::max(1, int(std::lround(points.height() * scale)));
    const QImage rendered = document->render(0, 72.0 * scale, 72.0 * scale, QSize(width, height), {});
    if (rendered.isNull())
        return std::nullopt;
    QImage flat(rendered.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, rendered);
    painter.end();
    pageCount = document->pageCount();
    return flat;
}

// The first lines of the text, tabs expanded, without the line ends' carriage returns.
QString firstLines(const QString& text, int count)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (lines.size() > count)
        lines.resize(count);
    // A read cut inside the text leaves a partial last line: it still shows what it holds.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        line.replace(QLatin1Char('\t'), QStringLiteral("    "));
    return lines.join(QLatin1Char('\n'));
}

bool isType(const QMimeType& type, const char* prefix)
{
    return type.name().startsWith(QLatin1String(prefix));
}

} // namespace

QuickLookLoader::QuickLookLoader(QObject* parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
}

QuickLookLoader::~QuickLookLoader()
{
    // A picture being decoded is given up; any other read under way finishes before the loader goes,
    // its result dropped with the loader.
    m_stop.request_stop();
    m_pool.waitForDone();
}

void QuickLookLoader::request(const Path& path)
{
    ++m_generation;
    if (m_running) {
        // Overtaken: a picture being decoded for it is given up at once.
        m_stop.request_stop();
        m_next = path;
    } else {
        start(path);
    }
}

void QuickLookLoader::cancel()
{
    ++m_generation;
    m_stop.request_stop();
    m_next.reset();
}

void QuickLookLoader::start(const Path& path)
{
    m_running = true;
    const quint64 generation = m_generation;
    m_stop = std::stop_source();
    QPointer<QuickLookLoader> self(this);
    m_pool.start([self, generation, path, stop = m_stop.get_token()] {
        QuickLookContent content = load(path, stop);
        // Queued to the loader's thread; dropped there when the loader is gone.
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, content = std::move(content)] {
                if (self)
                    self->finished(generation, content);
            },
            Qt::QueuedConnection);
    });
}

void QuickLookLoader::finished(quint64 generation, const QuickLookContent& content)
{
    m_running = false;
    if (m_next) {
        const Path next = *m_next;
        m_next.reset();
        start(next);
        return;
    }
    if (generation == m_generation)
        emit loaded(content);
}

QuickLookContent QuickLookLoader::load(const Path& path, const std::stop_token& stop)
{
    QuickLookContent content;
    content.path = path;
    content.name = lastComponent(path);
    const QFileInfo info(path);
    if (info.isDir()) {
        content.isFolder = true;
        content.iconName = QStringLiteral("folder");
        content.genericIconName = QStringLiteral("folder");
        return content;
    }
    const auto opened = platform::RegularFile::open(path);
    if (opened.isOpen())
        content.size = opened.size();
    else if (info.isFile())
        content.size = info.size(); // a file we may not read still tells its size

    const QMimeType type = fileType(path, opened);
    content.iconName = type.iconName();
    content.genericIconName = type.genericIconName();
    if (!opened.isOpen())
        return content;

    if (isType(type, "image/")) {
        PictureAnswer::Failure failure = PictureAnswer::Failure::none;
        if (auto image =
                readImageFile(path, std::max(pictureBox.width(), pictureBox.height()), stop, &failure)) {
            content.kind = QuickLookContent::Kind::image;
            content.picture = std::move(*image);
        } else {
            content.pictureDecoderMissing = failure == PictureAnswer::Failure::noDecoder;
        }
    } else if (type.inherits(QStringLiteral("application/pdf"))) {
        if (auto page = firstPage(path, content.pageCount)) {
            content.kind = QuickLookContent::Kind::pdfPage;
            content.picture = std::move(*page);
        }
    } else if (isType(type, "video/")) {
        if (auto frame = MediaText::frame(path)) {
            content.kind = QuickLookContent::Kind::video;
            content.picture = std::move(*frame);
        }
    } else if (type.inherits(QStringLiteral("text/plain"))) {
        QString text = firstLines(TextExtractor::plainText(path), textLines);
        if (!text.isEmpty()) {
            content.kind = QuickLookContent::Kind::text;
            content.text = std::move(text);
        }
    }
    return content;
}

} // namespace quorvane
