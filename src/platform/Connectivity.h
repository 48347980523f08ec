#pragma once

#include <QObject>

namespace quorvane::platform {

// Whether the computer reaches the Internet, for the work that needs it (files kept online, remote
// destinations). An answer the system cannot give counts as online: the user is never held back by a
// desktop that does not tell.
class Connectivity : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // May be read from any thread.
    virtual bool isOnline() const = 0;

signals:
    // The answer of isOnline() changed (fires only on a real change).
    void onlineChanged(bool online);
};

} // namespace quorvane::platform
