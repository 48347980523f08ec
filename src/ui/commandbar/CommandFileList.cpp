/*
 * Shows the found files in a scroll area while creating row widgets only for the part in view. The
 * content widget has the height of all the files, so the scroll bar behaves as if each had a row.
 * placeLines moves a pool of rows over the visible stretch, and runs after every refresh, resize
 * and scroll. The files come from the model through refresh, which also picks up a new choice.
 */
#include "ui/commandbar/CommandFileList.h"

#include "ui/commandbar/CommandBarModel.h"
#include "ui/commandbar/CommandFileRow.h"

#include <QScrollBar>

namespace quorvane {

CommandFileList::CommandFileList(CommandBarModel& model, QWidget* parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_content(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content is sized by hand from the number of files; the scroll area must not stretch it
    // to the viewport.
    setWidgetResizable(false);
    setFocusPolicy(Qt::NoFocus);
    setWidget(m_content);
    // The panel's surface shows through (setWidget turns the filling on).
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refresh();
}

QSize CommandFileList::sizeHint() const
{
    const int lines = int(std::min<qsizetype>(m_found.files().size(), visibleLines));
    return QSize(QScrollArea::sizeHint().width(), lines * CommandFileRow::lineHeight);
}

void CommandFileList::refresh()
{
    const FoundFiles found = m_model.found().value_or(FoundFiles());
    // Content and height change only with the result. Marking the lines stale makes a row take the
    // new result even if its file is the same as before.
    if (!(found == m_found)) {
        m_found = found;
        m_linesStale = true;
        setFixedHeight(sizeHint().height());
        m_content->resize(viewport()->width(), int(m_found.files().size()) * CommandFileRow::lineHeight);
    }
    // Runs even when the files are unchanged, since the chosen file may have moved.
    placeLines();
}

void CommandFileList::revealChosen()
{
    const std::optional<Path> chosen = m_model.selectedFile();
    if (!chosen)
        return;
    const qsizetype index = m_found.files().indexOf(*chosen);
    if (index < 0)
        return;
    const int half = CommandFileRow::lineHeight / 2;
    // Aims at the middle of the row with a margin of half a row, which brings the whole row into
    // view. If rows were 40 px high, index 5 would give 220 ± 20, the span from 200 to 240.
    ensureVisible(0, int(index) * CommandFileRow::lineHeight + half, 0, half);
}

QList<CommandFileRow*> CommandFileList::lines() const
{
    QList<CommandFileRow*> shown;
    for (CommandFileRow* line : m_pool)
        if (!line->isHidden())
            shown.append(line);
    std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    return shown;
}

void CommandFileList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    m_content->resize(viewport()->width(), int(m_found.files().size()) * CommandFileRow::lineHeight);
    placeLines();
}

void CommandFileList::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    placeLines();
}

void CommandFileList::placeLines()
{
    const QList<Path>& files = m_found.files();
    const int top = verticalScrollBar()->value();
    const qsizetype first = top / CommandFileRow::lineHeight;
    // The end is exclusive, and the added 1 covers a row cut by the bottom edge. If rows were 40
    // px high, a viewport of 160 scrolled to 60 would give rows 1 to 5.
    const qsizetype last =
        std::min<qsizetype>(files.size(), (top + viewport()->height()) / CommandFileRow::lineHeight + 1);
    const std::optional<Path> chosen = m_model.selectedFile();
    qsizetype used = 0;
    for (qsizetype index = first; index < last; ++index, ++used) {
        // The pool grows when more rows are needed and never shrinks; spare rows are hidden below.
        if (used == m_pool.size()) {
            auto* line = new CommandFileRow(m_content);
            m_pool.append(line);
        }
        CommandFileRow* line = m_pool.at(used);
        const Path file = files.at(index);
        if (m_linesStale || line->file() != file || line->isHidden())
            line->setFile(file, m_found);
        // A pooled row stands for another file after scrolling, so its callbacks are bound again
        // on each pass, with their own copy of the path.
        line->hover = [this, file] { m_model.selectFile(file); };
        line->click = [this, file] { m_model.selectFile(file); };
        line->doubleClick = [this, file] { m_model.reveal(file); };
        line->press = [this, file] { m_model.reveal(file); };
        line->setChosen(chosen == file);
        line->setGeometry(0, int(index) * CommandFileRow::lineHeight, m_content->width(),
                          CommandFileRow::lineHeight);
        line->show();
    }
    for (qsizetype index = used; index < m_pool.size(); ++index)
        m_pool.at(index)->hide();
    m_linesStale = false;
}

} // namespace quorvane
