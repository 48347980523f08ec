#pragma once

#include <QLabel>

namespace quorvane {

// A one-line label that shows as much of its text as its width allows: a text too long is elided
// with « … » on the side given (at the start for a path, whose end tells folders apart), whole
// glyphs only. The text shows as OneLine shows it: its line breaks and the characters that turn its
// direction as marks. It asks the width of its whole text and can be made as narrow as the
// ellipsis; the whole text stays its accessible name and, while elided, its tooltip. A text that is
// itself a short form of a longer one (a path's last folders) can be given that longer one, which
// the tooltip then tells whenever the label shows less.
class ElidedLabel final : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    // The whole text; `text()` is what is shown of it. `longForm`: what the text shortens, if it
    // does (none by default).
    void setFullText(const QString& text, const QString& longForm = QString());
    const QString& fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void elide();

    Qt::TextElideMode m_mode;
    QString m_fullText;
    QString m_longForm;
};

} // namespace quorvane
