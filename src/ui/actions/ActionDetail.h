#pragma once

#include "ui/rosette/PetalItem.h"
#include "ui/rosette/PetalLayout.h"

#include <QLabel>

namespace quorvane {

// The line under a petal's title: where a custom action puts its files (in the danger colour when
// that folder cannot be reached), a built-in action's subtitle, nothing for a custom petal whose
// action the layout no longer holds. It wraps at word boundaries to the width it is given; a custom
// action's folder takes two lines at most, the second ending with « … » on a whole glyph when the
// rest does not fit. `text()` is what is shown, `fullText()` the whole line, which stays its
// accessible name and, while shortened, its tooltip.
class ActionDetail final : public QLabel
{
    Q_OBJECT
public:
    ActionDetail(const PetalItem& item, const PetalLayout& layout, QWidget* parent = nullptr);

    void setValue(const PetalItem& item, const PetalLayout& layout);
    bool isDanger() const { return m_content.isDanger; }
    const QString& fullText() const { return m_content.text; }

    static constexpr double textSize = 11;
    // The lines a custom action's folder may take.
    static constexpr int folderLines = 2;

    // The text and whether it warns, for an item of a layout.
    struct Content
    {
        QString text;
        bool isDanger = false;
        // The lines it may take; 0 for as many as it needs.
        int maximumLines = 0;
        friend bool operator==(const Content&, const Content&) = default;
    };
    static Content content(const PetalItem& item, const PetalLayout& layout);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The whole text's lines in `width`, the last of `maximumLines` (none when 0) shortened.
    QStringList lines(int width, int maximumLines) const;
    // The text as shown in `width`: its lines, broken where they wrap.
    QString shownText(int width) const;
    void wrap();

    Content m_content;
};

} // namespace quorvane
