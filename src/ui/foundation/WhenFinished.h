#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <utility>

namespace quorvane {

// Hands the future's result to `done` on `owner`'s thread once it is there. Nothing comes back once
// the owner is gone (the watcher goes with it), nor from a future cancelled without a result. Unlike
// QFuture::then with a context, an owner destroyed first is no error.
template <typename T, typename Done>
void whenFinished(QObject* owner, QFuture<T> future, Done done)
{
    auto* watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         if (watcher->future().resultCount() > 0)
                             done(watcher->result());
                     });
    watcher->setFuture(std::move(future));
}

} // namespace quorvane
