#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace quorvane::platform {

// Where a person chooses folders, whatever asks: the desktop's own chooser through its file chooser
// portal (their bookmarks, their language), or Qt's dialog where no portal answers. Asking waits,
// events still handled, until the person answers; the window of `parent` takes nothing meanwhile.
class FolderDialog
{
public:
    struct Request
    {
        QString title;
        QString acceptLabel;          // the text of the button that chooses
        std::optional<QString> start; // where it opens; none: where the chooser likes (at home)
        bool multiple = false;        // several folders at once
    };

    // The folders chosen (exactly one unless `multiple`); none when the person cancelled. `parent`
    // may be none: the chooser then belongs to no window.
    static std::optional<QStringList> choose(QWidget* parent, const Request& request,
                                             QDBusConnection bus = QDBusConnection::sessionBus());
};

} // namespace quorvane::platform
