#pragma once

#include <QHashFunctions>
#include <QString>
#include <cstdint>
#include <optional>

namespace quorvane {

// A usual folder as the onboarding's controller of usual folders holds it: its store id, its name,
// its path with the home folder as "~", the user's description, what it is known to receive and
// whether the folder is gone.
struct DestinationRow
{
    enum class Receives
    {
        photos,
        screenshots,
    };

    std::int64_t id = 0;
    QString name;
    QString path;
    QString description;
    std::optional<Receives> receives; // none when nothing dominates
    bool isMissing = false;

    friend bool operator==(const DestinationRow&, const DestinationRow&) = default;
};

// Feeds every field in order; an absent `receives` as 0, a present one as 1 then its case.
size_t qHash(const DestinationRow& row, size_t seed = 0);

} // namespace quorvane
