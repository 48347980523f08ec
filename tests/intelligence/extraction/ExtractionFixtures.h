#pragma once

// Files made for the text extraction tests: pictures of text drawn with real fonts, PDFs with a
// text layer written by Qt, and scans made into PDFs by ImageMagick.

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

namespace quorvane::test {

// The lines drawn in black on white, each `pixelSize` pixels high, in the family (DejaVu Serif by
// default), on an image just large enough, with a margin.
QImage textPicture(const QStringList& lines, int pixelSize,
                   const QString& family = QStringLiteral("DejaVu Serif"));

// One page of a PDF written by QPdfWriter: its size in points, the text drawn as text (a text
// layer) and a picture drawn under it over the page's lower part.
struct WrittenPage
{
    double width = 300;
    double height = 200;
    QString text;
    QImage picture;
};
void writePDF(const QString& path, const QList<WrittenPage>& pages);

// The words of a text, lower-cased, without punctuation.
QStringList wordsOf(const QString& text);
// The share (0 to 1) of the expected words found among the words of the text.
double wordsFound(const QStringList& expected, const QString& text);

// A French paragraph with accents and its lines.
QStringList frenchParagraph();

// The text `read` gives while another thread triggers the stop token it is handed once `reached`
// says the reading has come where it is to be stopped, and how many milliseconds after the stop it
// returned. `reached` is asked on that other thread, every millisecond until it says so or the
// reading returns; a reading that returned before the stop (which then never comes) is late by -1.
// A reading the test holds where it is (its decoder stopped, say) would wait for ever if it missed
// the stop: `letGo`, when given, lets it go on, on that other thread, once the reading has not
// returned stuckAfter past the stop, so that it ends, late.
struct StoppedReading
{
    QString text;
    qint64 late = 0;
};
inline constexpr std::chrono::seconds stuckAfter{30};
StoppedReading readStopped(const std::function<bool()>& reached,
                           const std::function<QString(std::stop_token)>& read,
                           const std::function<void()>& letGo = {});

} // namespace quorvane::test
