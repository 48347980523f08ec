#include "intelligence/usual/UsualSorting.h"

#include "core/Paths.h"
#include "core/ProposalBuilder.h"
#include "core/TextRules.h"
#include "intelligence/assistant/EmbeddingPrompt.h"
#include "intelligence/usual/DestinationExamples.h"
#include "intelligence/usual/ItemKind.h"
#include "intelligence/usual/TypeRule.h"
#include "intelligence/usual/VectorFunctions.h"

#include <QSet>
#include <algorithm>
#include <numeric>

namespace quorvane {

namespace {

// The path with its symbolic links resolved, composed so that canonically equivalent paths compare
// equal as strings; the path as given when it cannot be resolved.
QString resolvedKey(const Path& path)
{
    return text::nfc(resolvedPath(path).value_or(path));
}

// The destination indexes, highest probability first; equal probabilities keep the lower index first.
QList<int> ranking(const std::vector<double>& probabilities)
{
    std::vector<int> order(probabilities.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return probabilities[static_cast<size_t>(a)] > probabilities[static_cast<size_t>(b)];
    });
    return QList<int>(order.begin(), order.end());
}

} // namespace

UsualSorting::UsualSorting(const QList<Destination>& destinations,
                           std::shared_ptr<const EmbeddingService> embedder,
                           std::shared_ptr<ExampleVectorCache> cache)
    : m_embedder(std::move(embedder))
    , m_cache(std::move(cache))
{
    for (const Destination& destination : destinations)
        if (itemKind(destination.folder) == ItemKind::directory)
            m_destinations.append(destination);
}

QString UsualSorting::descriptionText(const Destination& destination)
{
    return QStringLiteral("title: ") + destination.name() + QStringLiteral(" | text: ") +
           destination.description;
}

DecisionEngine UsualSorting::makeEngine(const QList<QList<Path>>& examples) const
{
    QStringList texts;
    for (const Destination& destination : m_destinations)
        texts.append(descriptionText(destination));
    const std::vector<Vector> descriptions = m_embedder->texts(texts);

    // Photos and screenshots are never examples for the engine: the type rules handle them.
    QList<ExamplePair> pairs;
    QList<Path> files;
    for (qsizetype i = 0; i < examples.size(); ++i)
        for (const Path& example : examples.at(i))
            if (!TypeRule::family(example)) {
                pairs.append(ExamplePair{example, static_cast<int>(i)});
                files.append(example);
            }

    VectorMatrix vectors;
    if (m_cache) {
        const auto embedder = m_embedder;
        vectors = m_cache->vectors(files, m_embedder->identity(), [embedder](const QList<Path>& missing) {
            return embedder->files(missing);
        });
        // The cache keeps exactly the current examples.
        m_cache->prune(files);
    } else if (!files.isEmpty()) {
        vectors = VectorMatrix(m_embedder->files(files).vectors);
    }

    QList<DecisionEngine::Example> engineExamples;
    for (size_t i = 0; i < vectors.size() && i < size_t(pairs.size()); ++i)
        engineExamples.append(DecisionEngine::Example{vectors.vector(i), pairs.at(qsizetype(i)).destination});
    return DecisionEngine(descriptions, engineExamples, Calibration(0.05, 1.0));
}

QHash<Path, UsualSuggestion> UsualSorting::suggestions(const QList<Path>& files) const
{
    QHash<Path, UsualSuggestion> result;
    if (m_destinations.isEmpty())
        return result;

    QList<Path> kept;
    QSet<QString> keptKeys;
    for (const Path& file : files)
        if (itemKind(file) == ItemKind::regular) {
            kept.append(file);
            keptKeys.insert(resolvedKey(file));
        }

    // A file being sorted never stands for the folder it lies in.
    QList<QList<Path>> examples;
    QList<QSet<TypeRule::Family>> families;
    for (const Destination& destination : m_destinations) {
        QList<Path> folderExamples;
        for (const Path& example : DestinationExamples::examples(destination.folder))
            if (!keptKeys.contains(resolvedKey(example)))
                folderExamples.append(example);
        const auto family = DestinationExamples::family(folderExamples);
        families.append(family ? QSet<TypeRule::Family>{*family} : QSet<TypeRule::Family>{});
        examples.append(folderExamples);
    }

    QList<Path> left;
    for (const Path& file : kept) {
        const auto destination = TypeRule::destination(file, families);
        if (!destination) {
            left.append(file);
            continue;
        }
        UsualSuggestion suggestion;
        suggestion.destination = *destination;
        suggestion.reason = TypeRule::family(file) == TypeRule::Family::screenshots
                                ? UsualSuggestion::Reason::screenshot
                                : UsualSuggestion::Reason::photo;
        suggestion.ranking.append(*destination);
        for (int i = 0; i < m_destinations.size(); ++i)
            if (i != *destination)
                suggestion.ranking.append(i);
        result.insert(file, suggestion);
    }
    if (left.isEmpty())
        return result;

    const DecisionEngine engine = makeEngine(examples);
    std::vector<Vector> vectors = toVectors(m_embedder->files(left).vectors);
    vectors.resize(std::min(vectors.size(), size_t(left.size())));
    const auto allSimilarities = engine.similarities(vectors);
    for (size_t i = 0; i < vectors.size(); ++i) {
        const auto& similarities = allSimilarities[i];
        const std::vector<double> scores = DecisionEngine::scores(similarities);
        const auto decision = engine.decide(scores);
        if (!decision)
            continue;
        UsualSuggestion suggestion;
        suggestion.destination = decision->destination;
        suggestion.level = decision->level;
        suggestion.reason = DecisionEngine::prefersExamples(similarities, decision->destination)
                                ? UsualSuggestion::Reason::examples
                                : UsualSuggestion::Reason::description;
        suggestion.ranking = ranking(softmax(scores, engine.calibration().temperature));
        result.insert(left.at(qsizetype(i)), suggestion);
    }
    return result;
}

Proposal UsualSorting::plan(const QList<Path>& files, const QHash<Path, UsualSuggestion>& suggestions,
                            const QHash<Path, int>& overrides) const
{
    ProposalBuilder builder(files);
    QHash<int, QString> destinationKeys;
    for (const Path& file : files) {
        if (!builder.admit(file))
            continue; // a folder, or nothing there any more
        int chosen = -1;
        if (const auto override = overrides.constFind(file); override != overrides.constEnd())
            chosen = *override;
        else if (const auto suggestion = suggestions.constFind(file); suggestion != suggestions.constEnd())
            chosen = suggestion->destination;
        else {
            builder.skip(file, SkippedFile::Reason::Kind::noSuggestion);
            continue;
        }
        if (chosen < 0 || chosen >= m_destinations.size()) {
            builder.skip(file, SkippedFile::Reason::Kind::noSuggestion);
            continue;
        }
        const Path& folder = m_destinations.at(chosen).folder;
        auto key = destinationKeys.constFind(chosen);
        if (key == destinationKeys.constEnd())
            key = destinationKeys.insert(chosen, resolvedKey(folder));
        if (resolvedKey(parentPath(file)) == *key) {
            builder.skip(file, SkippedFile::Reason::Kind::alreadyInPlace);
            continue;
        }
        builder.add(FileOperation::move(file, appendingComponent(folder, lastComponent(file))));
        builder.addToScope(folder);
    }
    return builder.finish();
}

} // namespace quorvane
