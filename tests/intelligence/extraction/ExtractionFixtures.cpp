#include "ExtractionFixtures.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorvane::test {

QImage textPicture(const QStringList& lines, int pixelSize, const QString& family)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int margin = pixelSize;
    const int lineHeight = metrics.lineSpacing() + pixelSize / 3;
    QImage image(width + 2 * margin, int(lines.size()) * lineHeight + 2 * margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(margin, margin + int(i) * lineHeight + metrics.ascent(), lines[i]);
    painter.end();
    return image;
}

void writePDF(const QString& path, const QList<WrittenPage>& pages)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const WrittenPage& page = pages[i];
        const QPageSize size(QSizeF(page.width, page.height), QPageSize::Point, QString(),
                             QPageSize::ExactMatch);
        writer.setPageSize(size);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        if (i == 0) {
            if (!painter.begin(&writer))
                qFatal("cannot write %s", qPrintable(path));
        } else {
            writer.newPage();
        }
        if (!page.picture.isNull())
            painter.drawImage(QRectF(0, page.height * 0.25, page.width, page.height * 0.75), page.picture);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        painter.setFont(font);
        painter.drawText(QPointF(10, 20), page.text);
    }
    painter.end();
}

QStringList wordsOf(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    return text.toLower().split(separators, Qt::SkipEmptyParts);
}

double wordsFound(const QStringList& expected, const QString& text)
{
    if (expected.isEmpty())
        return 1;
    const QStringList found = wordsOf(text);
    qsizetype hits = 0;
    for (const QString& word : expected)
        hits += found.contains(word);
    return double(hits) / double(expected.size());
}

QStringList frenchParagraph()
{
    return {QStringLiteral("Le garçon a reçu une lettre élégante"), QStringLiteral("où l'été dernier à Noël"),
            QStringLiteral("la fenêtre était ouverte sur la forêt"),
            QStringLiteral("et les élèves préféraient le théâtre.")};
}

StoppedReading readStopped(const std::function<bool()>& reached,
                           const std::function<QString(std::stop_token)>& read,
                           const std::function<void()>& letGo)
{
    using Clock = std::chrono::steady_clock;
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable ended;
    bool returned = false;
    std::optional<Clock::time_point> stopped;
    std::thread stopper([&] {
        std::unique_lock lock(mutex);
        while (!returned) {
            lock.unlock();
            const bool now = reached();
            lock.lock();
            if (now) {
                stopped = Clock::now();
                stop.request_stop();
                if (letGo && !ended.wait_for(lock, stuckAfter, [&] { return returned; }))
                    letGo();
                return;
            }
            ended.wait_for(lock, std::chrono::milliseconds(1), [&] { return returned; });
        }
    });
    StoppedReading reading;
    reading.text = read(stop.get_token());
    const Clock::time_point end = Clock::now();
    {
        const std::lock_guard lock(mutex);
        returned = true;
    }
    ended.notify_all();
    stopper.join();
    reading.late = stopped && *stopped <= end
                       ? std::chrono::duration_cast<std::chrono::milliseconds>(end - *stopped).count()
                       : -1;
    return reading;
}

} // namespace quorvane::test
