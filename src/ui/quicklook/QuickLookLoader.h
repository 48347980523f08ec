#pragma once

#include "ui/quicklook/QuickLookContent.h"

#include <QObject>
#include <QSize>
#include <QThreadPool>
#include <optional>
#include <stop_token>

namespace quorvane {

// Makes the content of the quick look window off the main thread. Only the newest request
// matters: while one file is being read, newer requests replace each other and only the last one
// starts after it, so holding an arrow key over a list never piles up work; a result that a newer
// request has overtaken is dropped.
//
// What a file shows, by its type (read from its content, then its name):
// - an image (HEIC and camera raw files included, by the image conversions' decoders), upright and
//   reduced to fit `pictureBox`;
// - the first page of a PDF that opens without a password, rendered on white to fit `pictureBox`;
// - the first `textLines` lines of a text file, decoded as the text extraction decodes plain text;
// - the poster frame of a video, one second in (the text extraction's frame);
// - otherwise, and whenever the reading fails (a damaged image, an unreadable file), the card.
class QuickLookLoader final : public QObject
{
    Q_OBJECT
public:
    // The pixel box pictures are reduced to fit: the window's content at twice its size.
    static constexpr QSize pictureBox{960, 720};
    static constexpr int textLines = 40;

    explicit QuickLookLoader(QObject* parent = nullptr);
    ~QuickLookLoader() override;

    // Starts reading the file; `loaded` follows on the main thread unless a newer request or a
    // cancellation comes first.
    void request(const Path& path);
    // Drops the pending request and the result of the one being read; a picture being decoded for it
    // is given up at once (its decoder process killed).
    void cancel();
    // Whether a request is being read or waits.
    bool isBusy() const { return m_running; }

    // The content of one file, read now on the calling thread (any thread). Never fails: what
    // cannot be read, or a picture given up once the stop token is triggered, gives the card.
    static QuickLookContent load(const Path& path, const std::stop_token& stop = {});

signals:
    void loaded(const quorvane::QuickLookContent& content);

private:
    void start(const Path& path);
    void finished(quint64 generation, const QuickLookContent& content);

    QThreadPool m_pool;
    quint64 m_generation = 0;
    bool m_running = false;
    std::optional<Path> m_next;
    // The stop of the read under way.
    std::stop_source m_stop;
};

} // namespace quorvane
