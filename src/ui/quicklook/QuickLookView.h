#pragma once

#include "core/Path.h"
#include "ui/quicklook/QuickLookContent.h"
#include "ui/quicklook/QuickLookLoader.h"

#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace quorvane {

// The content of the quick look window: a 480 × 360 rounded panel (corner radius 16) that
// previews one file. Pictures (an image, a PDF's first page, a video's poster frame) and text fill
// the panel above a footer with the file's name and its size and date; any other file, and one
// that cannot be read, shows as a card with its icon, name, size and date.
//
// The panel never takes the keyboard: the list it previews for keeps it. Reading happens off the
// main thread (QuickLookLoader); while the next file is read the panel keeps showing the previous
// one for a moment, then that file's name on a card, so following a moving focus does not flash.
class QuickLookView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize fixedSize{480, 360};
    static constexpr double cornerRadius = 16;
    // How long the previous file stays while the next one is read.
    static constexpr int placeholderDelay = 150; // ms

    explicit QuickLookView(QWidget* parent = nullptr);

    // Previews the file (a new request even for the file already shown, which may have changed).
    void showFile(const Path& path);
    // Forgets the file: nothing is read or shown until the next showFile.
    void clear();

    // The file previewed, empty after clear().
    const Path& file() const { return m_file; }
    // What is drawn: the loaded content of the file, a card of its name while it is read, the
    // previous file's content for the first moments of the read, none after clear().
    const std::optional<QuickLookContent>& shown() const { return m_shown; }
    // Whether the content of `file()` is still being read.
    bool isLoading() const { return m_loading; }

    // The footer's second line for a content: the page count of a PDF, then the size and the
    // modification date, joined with " · ".
    static QString detail(const QuickLookContent& content);
    // The card's last line: why a picture is not shown when that is not the file's doing; empty
    // otherwise.
    static QString notice(const QuickLookContent& content);

signals:
    // The content of the current file is drawn.
    void contentShown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void display(const QuickLookContent& content);
    void paintPicture(QPainter& painter, const QRectF& area) const;
    void paintText(QPainter& painter, const QRectF& area) const;
    void paintFooter(QPainter& painter, const QRectF& area) const;
    void paintCard(QPainter& painter) const;
    void paintIcon(QPainter& painter, const QRectF& rect) const;

    QuickLookLoader m_loader;
    QTimer m_placeholder;
    Path m_file;
    bool m_loading = false;
    std::optional<QuickLookContent> m_shown;
    QIcon m_icon; // the desktop theme's icon of the shown content's type; null without a theme
    QString m_detail;
};

} // namespace quorvane
