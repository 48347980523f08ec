#pragma once

#include "core/Path.h"
#include "ui/foundation/FoundFiles.h"

#include <QList>
#include <QScrollArea>
#include <optional>

namespace quorvane {

class CommandBarModel;
class CommandFileRow;

// The found files of the command bar, one 24 px line each, in a scroll area as high as six lines
// at most. Only the lines in view exist: the same few line widgets are given the files that scroll
// into view. The chosen file is scrolled into view (the least movement that shows it whole).
class CommandFileList final : public QScrollArea
{
    Q_OBJECT
public:
    explicit CommandFileList(CommandBarModel& model, QWidget* parent = nullptr);

    static constexpr int visibleLines = 6;

    // Takes the model's found files and choice.
    void refresh();
    // Scrolls the model's chosen file into view, if any.
    void revealChosen();

    // The lines that exist now, top first.
    QList<CommandFileRow*> lines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void placeLines();

    CommandBarModel& m_model;
    QWidget* m_content = nullptr;
    QList<CommandFileRow*> m_pool; // built on demand, never deleted while the list lives
    FoundFiles m_found;
    bool m_linesStale = false; // the found files changed: every line takes its file again
};

} // namespace quorvane
