#include "platform/StartupWork.h"

#include <QPointer>
#include <QTimer>
#include <deque>

namespace quorvane::platform {

namespace {

struct Piece
{
    QPointer<QObject> context;
    std::function<void()> work;
};

struct Queue
{
    std::deque<Piece> pieces;
    bool scheduled = false;
};

Queue& queue()
{
    static Queue instance;
    return instance;
}

void runNext()
{
    Queue& waiting = queue();
    waiting.scheduled = false;
    while (!waiting.pieces.empty()) {
        Piece piece = std::move(waiting.pieces.front());
        waiting.pieces.pop_front();
        if (!piece.context)
            continue;
        piece.work();
        break;
    }
    // The next piece in a turn of its own: what arrived meanwhile is served first.
    if (!waiting.pieces.empty() && !waiting.scheduled) {
        waiting.scheduled = true;
        QTimer::singleShot(0, runNext);
    }
}

} // namespace

void StartupWork::add(QObject* context, std::function<void()> work)
{
    Queue& waiting = queue();
    waiting.pieces.push_back({context, std::move(work)});
    if (waiting.scheduled)
        return;
    waiting.scheduled = true;
    QTimer::singleShot(StartupWork::pauseMs, runNext);
}

bool StartupWork::pending()
{
    return !queue().pieces.empty();
}

} // namespace quorvane::platform
