#pragma once

#include "core/Path.h"
#include "intelligence/assistant/FileVectors.h"
#include "intelligence/usual/VectorMatrix.h"

#include <QList>
#include <QString>
#include <functional>

namespace quorvane {

// What the usual sorting needs of the vector cache: the vectors of the folders' example files,
// computed only for those it does not hold for this model, and then kept for exactly those files.
class ExampleVectorCache
{
public:
    using Embed = std::function<FileVectors(const QList<Path>& files)>;

    virtual ~ExampleVectorCache() = default;

    // One vector per file, in order, as the rows of one matrix: those stored for the file as it is
    // now and for this model, the others through `embed` (whose failures pass through), then stored
    // unless embedded by name.
    virtual VectorMatrix vectors(const QList<Path>& files, const QString& model, const Embed& embed) = 0;
    // Forgets every file but these.
    virtual void prune(const QList<Path>& keeping) = 0;
};

} // namespace quorvane
