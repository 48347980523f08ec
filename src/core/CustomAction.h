#pragma once

#include "core/FileFilter.h"
#include "core/Path.h"
#include "core/Proposal.h"

#include <QDateTime>
#include <QJsonObject>
#include <QUuid>

namespace quorvane {

// A sorting action the user defines: the selected files its filter accepts move into its destination
// folder, which may not exist yet when createsDestination is set (it is made by the first move).
struct CustomAction
{
    QUuid id; // identity of the action, never changed once made
    QString name;
    FileFilter filter;
    Path destination;
    bool createsDestination = false;

    // The destination exists and is a folder; a symbolic link to a folder counts as one.
    bool destinationIsFolder() const;
    // The action can run now: its destination is a folder, or is to be created in one.
    bool destinationIsReachable() const;

    // The move plan for the files in selection order, not validated yet; now is the reference
    // instant of the filter's age test.
    Proposal propose(const QList<Path>& files, const QDateTime& now) const;

    // {"id": "<UUID>", "name": "...", "filter": {...}, "destination": "file:///...",
    // "createsDestination": false}, always all five.
    QJsonObject toJson() const;
    // Requires "id", "name", "filter" and "destination"; a missing or null "createsDestination" is
    // false; other keys are ignored. Throws DecodingError.
    static CustomAction fromJson(const QJsonValue& value, const QString& codingPath = {});

    // Names compare under canonical equivalence, destinations as written.
    friend bool operator==(const CustomAction& a, const CustomAction& b);
};

size_t qHash(const CustomAction& action, size_t seed = 0);

} // namespace quorvane
