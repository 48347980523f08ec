#pragma once

#include "FakeConnectivity.h"
#include "RecordingAnnouncer.h"
#include "TempTree.h"
#include "app/Coordinator.h"
#include "intelligence/controller/Intelligence.h"

#include <QImage>
#include <QSettings>
#include <memory>

namespace quorvane::test {

// A started coordinator over a real journal and user defaults in a temporary folder, with a models'
// controller of its own: a model folder where the tiny models the assistant's tests write stand for
// the embedding model and the pack, the real assistant service started on demand, and downloads
// from a server that does not answer.
struct FlowShell
{
    enum Models
    {
        none = 0,
        embedding = 1,
        pack = 2,
    };

    TempTree tree;
    RecordingAnnouncer announcer;
    FakeConnectivity connectivity;
    QSettings settings{tree.path("quorvane.conf"), QSettings::IniFormat};
    std::unique_ptr<Intelligence> intelligence;
    std::unique_ptr<Coordinator> coordinator;

    explicit FlowShell(int models);
    Coordinator* operator->() { return coordinator.get(); }
    RosaceModel& rosace() { return *coordinator->rosace(); }
    QString modelFolder() const { return tree.path("Quorvane"); }

    // The rosette opened on these files, as an opening leaves it before the petals are planned.
    void show(const QStringList& files);
};

// The widget drawn at twice its size on a transparent background, as a picture to look at.
QImage rendered(QWidget* widget);

} // namespace quorvane::test
