#pragma once

#include <QObject>

namespace quorvane {

class Coordinator;
class Intelligence;
class Statistics;

// Joins the intelligence controller's downloads to the shell: the end of each download goes to the
// usage statistics (the embedding model as "embedding", the pack as "understand", with whether it
// is now installed), the end of a pack download to the coordinator, which shows its toast when
// idle, and the toast's "Reprendre" (or "Réessayer") starts the pack download again.
class ModelDownloads
{
public:
    ModelDownloads() = delete;

    // The connections live as long as both the controller and the coordinator; `statistics` (none:
    // nothing is reported) must outlive the controller.
    static void connect(Intelligence& intelligence, Coordinator& coordinator, Statistics* statistics);
};

} // namespace quorvane
