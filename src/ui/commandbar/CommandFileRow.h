#pragma once

#include "core/Path.h"
#include "ui/commandbar/CommandBarLine.h"

#include <QDateTime>

namespace quorvane {

class FoundFiles;

// The line of one found file, 24 px high: a document symbol, the file's name (cut in the middle
// when too long), its folder and modification date (read from the disk each time the line is
// drawn), then, when the search had words, where they were found ("dans le nom", "dans le
// texte"); the key cap "⏎" when it is the chosen file. A click only chooses it; a double click and
// the accessible action reveal it. The file list reuses its lines for whatever files scroll into
// view.
class CommandFileRow final : public CommandBarLine
{
    Q_OBJECT
public:
    explicit CommandFileRow(QWidget* parent = nullptr);

    // The file this line shows, among the found files.
    void setFile(const Path& file, const FoundFiles& found);
    const Path& file() const { return m_file; }
    // The detail's text at `now`.
    QString detail(const QDateTime& now) const;

    static constexpr int lineHeight = 24;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Path m_file;
    QString m_name;
    bool m_showsPlace = false;
    bool m_inText = false;
};

} // namespace quorvane
