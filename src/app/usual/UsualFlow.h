#pragma once

#include "app/usual/Usual.h"
#include "core/Path.h"
#include "ui/preview/PlanPreviewContent.h"

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <optional>

class QMenu;

namespace quorvane {

class Coordinator;
class MainThreadRelay;

// The usual folders ("Comme d'habitude"): each selected file goes to the folder where the user
// usually puts such files. When the petal is picked, the suggestions are computed on a worker
// thread while the rosette says the selection is analysed; the rosette says why when they cannot be
// (no embedding model, no usual folder, an unreadable store, folders gone); otherwise the validated
// plan is previewed with a note on each row saying why that folder and how sure, and the folder of
// one file can be changed from a menu on its row, the preview being planned again in place.
//
// Main thread, except the suggestions.
class UsualFlow
{
    Q_DECLARE_TR_FUNCTIONS(quorvane::UsualFlow)
public:
    explicit UsualFlow(Coordinator& coordinator);
    // Suggestions still on their way are dropped.
    ~UsualFlow();

    // The usual petal was picked: the preview at once from the suggestions kept, nothing while they
    // are computed, else their computation starts.
    void useUsualDestinations();
    // The preview of these suggestions, or the refusal in the rosette's status line.
    void showUsualPreview(const Usual& usual);
    // The validated plan of the selection with its notes; none when validation refuses it.
    std::optional<PlanPreviewContent> usualPreviewContent(const Usual& usual) const;
    // The embedding model is missing: the rosette says so and offers it, or says it is on its way.
    void showModelMissing();
    // The folder menu of one file of the preview, at its row; the choice is applied when the same
    // preview is still open once the menu closes.
    void chooseDestination(const Path& file);

    // The menu of a file's destinations: every candidate except the folder the file is already in,
    // titled "parent / folder", the current one checked, each action's data its destination index.
    // Empty when there is nothing to choose.
    void fillDestinationMenu(QMenu& menu, const Usual& usual, const Path& file) const;

    // The rosette's sentences.
    static QString modelMissing();
    static QString modelDownloading();
    static QString downloadModel();
    static QString noDestination();
    static QString analysisFailed();
    static QString destinationsGone();
    // The note of a file whose folder the user chose.
    static QString chosenByHand();

private:
    struct Outcome;
    void publish(const Outcome& outcome);

    Coordinator& m_coordinator;
    std::shared_ptr<MainThreadRelay> m_relay;
};

} // namespace quorvane
