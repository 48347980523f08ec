#pragma once

#include "core/Path.h"
#include "intelligence/assistant/FileVectors.h"
#include "intelligence/usual/Vector.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace quorvane {

// What the usual sorting needs of the embedding model: vectors for files and for short texts, and
// the identity under which the file vectors may be cached. Calls may block for as long as the
// assistant takes; the usual sorting runs on a worker thread. Failures are thrown as the
// implementation's own errors and pass through the usual sorting unchanged.
class EmbeddingService
{
public:
    virtual ~EmbeddingService() = default;

    // The model and its pack state: vectors cached under another identity are never mixed in.
    virtual QString identity() const = 0;
    // One vector per file, in the order of the request (fewer when the service answered fewer), and
    // the positions of the files embedded by their name alone (never cached).
    virtual FileVectors files(const QList<Path>& files) const = 0;
    // One vector per text, in order.
    virtual std::vector<Vector> texts(const QStringList& texts) const = 0;
};

} // namespace quorvane
