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

// The text `read` gives while another thread triggers the stop token it is handed `after` its
// start, and how many milliseconds after the stop it returned (below zero when it returned before).
struct StoppedReading
{
    QString text;
    qint64 late = 0;
};
StoppedReading readStopped(std::chrono::milliseconds after,
                           const std::function<QString(std::stop_token)>& read);

} // namespace quorvane::test
