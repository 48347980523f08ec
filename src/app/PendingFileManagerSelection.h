#pragma once

#include "platform/FileManagerSelection.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

namespace quorvane {

// The file manager's selection from the start on, before the desktop has said whether a file
// manager publishes its window's folder: readings asked meanwhile wait for that answer, then go to
// the backend chosen from it, or end as `unavailable` when there is none. Main thread only.
class PendingFileManagerSelection final : public QObject, public platform::FileManagerSelection
{
public:
    using QObject::QObject;

    void read(const QObject* context, std::function<void(const Outcome&)> done) override;

    // The desktop answered: `chosen` (none: no file manager publishes its folder) serves the
    // readings that wait, then every later one. Called once.
    void settle(std::unique_ptr<platform::FileManagerSelection> chosen);

private:
    struct Waiting
    {
        QPointer<const QObject> context;
        std::function<void(const Outcome&)> done;
    };

    bool m_settled = false;
    std::unique_ptr<platform::FileManagerSelection> m_chosen;
    QList<Waiting> m_waiting;
};

} // namespace quorvane
