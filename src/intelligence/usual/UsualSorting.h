#pragma once

#include "core/Proposal.h"
#include "intelligence/usual/DecisionEngine.h"
#include "intelligence/usual/Destination.h"
#include "intelligence/usual/EmbeddingService.h"
#include "intelligence/usual/ExampleVectorCache.h"
#include "intelligence/usual/UsualSuggestion.h"

#include <QHash>
#include <QList>
#include <memory>

namespace quorvane {

// Suggests, for each selected file, one of the user's usual folders, and plans the moves once the
// user has seen the suggestions. Photos and screenshots go straight to a folder whose files are
// mostly of their family; every other file is compared through the embedding model with each
// folder's description and with the files the folder already holds, and the decision engine picks.
//
// Built for one use and never changed; suggestions() blocks on the embedding service and belongs on
// a worker thread.
class UsualSorting
{
public:
    // Keeps, in order, the destinations whose folder is a folder now (not a link to one, not gone).
    UsualSorting(const QList<Destination>& destinations, std::shared_ptr<const EmbeddingService> embedder,
                 std::shared_ptr<ExampleVectorCache> cache = {});

    const QList<Destination>& destinations() const { return m_destinations; }

    // A suggestion for each selected regular file that one can be found for, under the path as
    // given. At most three calls of the embedding service: the descriptions, the examples not cached,
    // the files left to the engine; none when the type rules settle every file. Throws what the
    // service or the cache throws, and then suggests nothing.
    QHash<Path, UsualSuggestion> suggestions(const QList<Path>& files) const;

    // One move per file into its chosen folder (the user's override, else the suggestion), in
    // selection order; folders skipped as isFolder, vanished files as missing, files without a valid
    // choice as noSuggestion, files already in their folder as alreadyInPlace. Destinations are made
    // unique; the scope lists each source folder and destination folder in order of appearance.
    Proposal plan(const QList<Path>& files, const QHash<Path, UsualSuggestion>& suggestions,
                  const QHash<Path, int>& overrides) const;

    // The text embedded for a destination: "title: ", its folder's name, " | text: ", its description.
    static QString descriptionText(const Destination& destination);

private:
    struct ExamplePair
    {
        Path file;
        int destination;
    };

    DecisionEngine makeEngine(const QList<QList<Path>>& examples) const;

    QList<Destination> m_destinations;
    std::shared_ptr<const EmbeddingService> m_embedder;
    std::shared_ptr<ExampleVectorCache> m_cache;
};

} // namespace quorvane
