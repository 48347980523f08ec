#pragma once

#include "core/Path.h"

class QWidget;

namespace quorvane {

// What draws one file in the Quick Look panel. The panel's owner asks it for the content that
// shows a file and hosts that content; the preview never takes the keyboard. Main thread.
class QuickLookPreview
{
public:
    static constexpr int width = 480;
    static constexpr int height = 360;

    virtual ~QuickLookPreview() = default;

    // The content that shows `file`, width × height: `current` itself when it is one of this
    // preview's contents (now showing `file`), else a new one for the panel to own.
    virtual QWidget* show(QWidget* current, const Path& file) = 0;
    // The panel was hidden: `current` (one of this preview's contents, or none) forgets its file.
    virtual void clear(QWidget* current) = 0;
};

} // namespace quorvane
