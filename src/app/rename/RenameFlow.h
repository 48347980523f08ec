#pragma once

#include "core/Path.h"
#include "core/SkippedFile.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace quorvane {

class Coordinator;
class MainThreadRelay;

// The rename petal: a name for each selected file from what it holds. The content namer reads the
// files one after the other, each on a worker thread, while the rosette's status line counts them;
// the names found are kept for the selection, turned into a validated rename plan with a note on
// each row, and previewed. When photos or sounds were left without a name because only the
// understanding pack can describe them, the preview offers the pack, at most once every 30 days.
// Without anything that can name files, the rosette says what is missing and offers the pack.
//
// Main thread, except the naming of one file.
class RenameFlow
{
    Q_DECLARE_TR_FUNCTIONS(quorvane::RenameFlow)
public:
    explicit RenameFlow(Coordinator& coordinator);
    // A name still being asked for is dropped when it comes.
    ~RenameFlow();

    // The rename petal was picked: the preview at once from the names kept, nothing while the
    // reading runs, else the reading starts (or the rosette says why it cannot).
    void renameByContent();
    // The validated rename plan of the selection from these names in the preview, or the refusal in
    // the rosette's status line; then the pack offer when it is useful.
    void showRenamePreview(const QHash<Path, QString>& names);
    // Adds the pack offer to the open preview when the pack is missing or failed, the offer was not
    // dismissed within the last 30 days, and photos or sounds are among the files left without text.
    void offerPack(const QList<SkippedFile>& skipped);

    // The user-defaults key of the date the offer was last dismissed.
    static inline const QString dismissedKey = QStringLiteral("packOfferDismissedAt");
    // How long a dismissed offer stays away: 30 days, in seconds.
    static constexpr qint64 snoozeSeconds = 2'592'000;

    // The rosette's sentences.
    static QString needsPack();
    static QString packDownloading();
    static QString downloadOption(qint64 bytes);
    static QString cannotRename();
    // The row notes.
    static QString fromText();
    static QString nameMaySayIt();

private:
    struct Analysis;

    void nameNext(const std::shared_ptr<Analysis>& analysis);
    void named(const std::shared_ptr<Analysis>& analysis, const std::optional<QString>& name);
    void finish(const std::shared_ptr<Analysis>& analysis);

    Coordinator& m_coordinator;
    std::shared_ptr<MainThreadRelay> m_relay;
};

} // namespace quorvane
