#pragma once

#include "intelligence/usual/Calibration.h"
#include "intelligence/usual/Decision.h"
#include "intelligence/usual/PackedVectors.h"
#include "intelligence/usual/Vector.h"

#include <QList>
#include <optional>
#include <vector>

namespace quorvane {

// Chooses, for one file vector, the usual destination it most likely belongs to. Each destination
// is known by the vector of its description and, optionally, by example vectors of files already in
// it. Every vector is prepared once: made unit length, the mean description direction taken away
// (with two destinations or more) and made unit length again, so that similarities are plain dot
// products. A destination's score mixes its description similarity with the mean of its three best
// example similarities; a softmax at the calibration's temperature turns the scores into
// probabilities.
//
// Description vectors must all have one length (the caller's duty: they come from one embedding
// call); a file or example vector of another length takes no part.
class DecisionEngine
{
public:
    struct Example
    {
        Vector vector;
        int destination = 0; // index into the destinations

        friend bool operator==(const Example&, const Example&) = default;
    };

    // What one file shares with one destination.
    struct Similarity
    {
        double description = 0;
        std::optional<double> examples; // the mean of the three best; none without example

        friend bool operator==(const Similarity&, const Similarity&) = default;
    };

    DecisionEngine(const std::vector<Vector>& destinations, const QList<Example>& examples,
                   const Calibration& calibration = {});

    const Calibration& calibration() const { return m_calibration; }
    void setCalibration(const Calibration& calibration) { m_calibration = calibration; }

    // The prepared description vectors, one per destination in order.
    const std::vector<Vector>& destinations() const { return m_destinations; }
    // The mean of the normalised description vectors; only with two destinations or more.
    const std::optional<Vector>& centre() const { return m_centre; }
    // The accepted examples, vectors prepared.
    const QList<Example>& examples() const { return m_examples; }
    // The length of the description vectors, 0 without destination.
    size_t dimensions() const { return m_dimensions; }

    // One entry per destination; empty when the vector's length is not dimensions().
    std::vector<Similarity> similarities(const Vector& vector) const;
    // The same for many vectors at once, in order; each pass over the stored vectors serves several
    // of them.
    std::vector<std::vector<Similarity>> similarities(const std::vector<Vector>& vectors) const;
    // The description similarity without examples, else half of each (empty as above).
    std::vector<double> scores(const Vector& vector) const;
    static std::vector<double> scores(const std::vector<Similarity>& similarities);
    // The softmax of the scores at the calibration's temperature.
    std::vector<double> probabilities(const Vector& vector) const;
    // Whether the destination has examples and its description similarity is strictly below its
    // examples similarity.
    bool prefersExamples(const Vector& vector, int destination) const;
    static bool prefersExamples(const std::vector<Similarity>& similarities, int destination);

    // None without destination or for a vector of another length.
    std::optional<Decision> decide(const Vector& vector) const;
    // The decision for scores already computed.
    std::optional<Decision> decide(const std::vector<double>& scores) const;

    // Refits the calibration on labelled examples (those of another length or with an index that is
    // no destination are ignored), each scored by this engine as it stands, stored examples included.
    // Without a usable example the calibration stays.
    void calibrate(const QList<Example>& examples);

    // The vector made unit length, less the centre and made unit length again; zeros (as many as the
    // vector has) when it holds an infinity or a NaN or is all zeros.
    static Vector prepare(const Vector& vector, const std::optional<Vector>& centre);

private:
    bool accepts(const Example& example) const;
    // similarities() of vectors[begin, end), written into result at the same places; ranges apart
    // may run on threads apart.
    void fillSimilarities(const std::vector<Vector>& vectors, size_t begin, size_t end,
                          std::vector<std::vector<Similarity>>& result) const;

    Calibration m_calibration;
    std::vector<Vector> m_destinations;
    std::optional<Vector> m_centre;
    QList<Example> m_examples;
    size_t m_dimensions = 0;

    // The same vectors laid out for the dot products, and each example's destination.
    PackedVectors m_packedDestinations;
    PackedVectors m_packedExamples;
    std::vector<int> m_exampleDestinations;
};

} // namespace quorvane
