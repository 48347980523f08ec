#pragma once

#include "core/Plan.h"
#include "execution/ExecutionReport.h"
#include "execution/UndoReport.h"

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace quorvane {

// What a toast says at the end of a run, an undo, a refused request or a model-pack download:
// twelve kinds, each with its counts. A plain value; two contents are equal when their kinds and
// every count are (texts by canonical equivalence), so an undo without a count differs from one
// that put back 0 items.
//
// The sentence (`message`) and the time on screen (`duration`) follow from the content alone; the
// symbol belongs to the view (`ToastView::symbol`). The `after…` functions build the content of a
// finished run or undo from the executor's reports.
class ToastContent
{
    Q_DECLARE_TR_FUNCTIONS(ToastContent)
public:
    // Declared in this order (the order of the cases below).
    enum class Kind
    {
        tidied,
        undone,
        binned,
        renamed,
        converted,
        compressed,
        alreadyLight,
        stopped,
        failure,
        busy,
        packReady,
        packStopped
    };

    // A run ended: `count` items tidied, `failed` that could not be moved, and why (failureReasons).
    struct Tidied
    {
        qint64 count = 0;
        qint64 failed = 0;
        QList<FailureReason> reasons;
        friend bool operator==(const Tidied&, const Tidied&) = default;
    };
    // An undo ended: `count` items put back (unknown when absent), `conflicts` that could not return.
    // An undo that put nothing back (everything was in place already) gives no figure.
    struct Undone
    {
        std::optional<qint64> count;
        qint64 conflicts = 0;
        friend bool operator==(const Undone&, const Undone&) = default;
    };
    // Items moved to the Trash.
    struct Binned
    {
        qint64 count = 0;
        friend bool operator==(const Binned&, const Binned&) = default;
    };
    // Files renamed.
    struct Renamed
    {
        qint64 count = 0;
        friend bool operator==(const Renamed&, const Renamed&) = default;
    };
    // Copies created by a conversion.
    struct Converted
    {
        qint64 count = 0;
        friend bool operator==(const Converted&, const Converted&) = default;
    };
    // Copies created by a size reduction, the bytes of their originals and of the copies, and the
    // files left as they were because they were already small enough.
    struct Compressed
    {
        qint64 count = 0;
        qint64 before = 0;
        qint64 after = 0;
        qint64 alreadyLight = 0;
        friend bool operator==(const Compressed&, const Compressed&) = default;
    };
    // A size reduction created nothing: every file was already small enough.
    struct AlreadyLight
    {
        qint64 count = 0;
        friend bool operator==(const AlreadyLight&, const AlreadyLight&) = default;
    };
    // A run the user stopped: `done` of `total` tidied, `failed` not moved, and why.
    struct Stopped
    {
        qint64 done = 0;
        qint64 total = 0;
        qint64 failed = 0;
        QList<FailureReason> reasons;
        friend bool operator==(const Stopped&, const Stopped&) = default;
    };
    // A failure sentence given by the caller, shown as it is.
    struct Failure
    {
        QString message;
        friend bool operator==(const Failure& a, const Failure& b);
    };
    // A request refused while a run (`undoing` false) or an undo is in progress.
    struct Busy
    {
        bool undoing = false;
        friend bool operator==(const Busy&, const Busy&) = default;
    };
    // The language-model pack has been downloaded.
    struct PackReady
    {
        friend bool operator==(const PackReady&, const PackReady&) = default;
    };
    // The download of the language-model pack stopped; `resumes`: trying again goes on from the
    // bytes received.
    struct PackStopped
    {
        bool resumes = false;
        friend bool operator==(const PackStopped&, const PackStopped&) = default;
    };

    using Case = std::variant<Tidied, Undone, Binned, Renamed, Converted, Compressed, AlreadyLight, Stopped,
                              Failure, Busy, PackReady, PackStopped>;

    Case value = Tidied{};

    ToastContent() = default;
    ToastContent(Case c)
        : value(std::move(c))
    {
    }

    static ToastContent tidied(qint64 count, qint64 failed = 0, QList<FailureReason> reasons = {})
    {
        return ToastContent(Tidied{count, failed, std::move(reasons)});
    }
    static ToastContent undone(std::optional<qint64> count, qint64 conflicts = 0)
    {
        return ToastContent(Undone{count, conflicts});
    }
    static ToastContent binned(qint64 count) { return ToastContent(Binned{count}); }
    static ToastContent renamed(qint64 count) { return ToastContent(Renamed{count}); }
    static ToastContent converted(qint64 count) { return ToastContent(Converted{count}); }
    static ToastContent compressed(qint64 count, qint64 before, qint64 after, qint64 alreadyLight = 0)
    {
        return ToastContent(Compressed{count, before, after, alreadyLight});
    }
    static ToastContent alreadyLight(qint64 count) { return ToastContent(AlreadyLight{count}); }
    static ToastContent stopped(qint64 done, qint64 total, qint64 failed = 0,
                                QList<FailureReason> reasons = {})
    {
        return ToastContent(Stopped{done, total, failed, std::move(reasons)});
    }
    static ToastContent failure(const QString& message) { return ToastContent(Failure{message}); }
    static ToastContent busy(bool undoing) { return ToastContent(Busy{undoing}); }
    static ToastContent packReady() { return ToastContent(PackReady{}); }
    static ToastContent packStopped(bool resumes) { return ToastContent(PackStopped{resumes}); }

    // The size in bytes of the file at a path; none when it cannot be read.
    using SizeReader = std::function<std::optional<qint64>(const QString& path)>;
    static std::optional<qint64> fileSize(const QString& path);

    // The toast of a finished run of `plan` (the plan the executor was given).
    // - A run the user stopped is `stopped`: the items tidied out of the plan's operations and those
    //   that failed.
    // - Otherwise a run with failures is `tidied` with its failures and their reasons.
    // - Otherwise the plan's operations choose the words: all to the Trash `binned`, all renames
    //   `renamed`, all reductions (conversions with a largest side) `compressed` or, when no copy
    //   came out lighter than its original, `alreadyLight`, all other conversions `converted`, and
    //   anything else `tidied`. A reduction that would not have made its file lighter is no failure
    //   but one of the files left as they were; the sizes of a reduction are read from the disk
    //   (originals and copies) through `sizeOf` when the toast is built.
    static ToastContent afterRun(const Plan& plan, const ExecutionReport& report,
                                 const SizeReader& sizeOf = fileSize);

    // Why the operations of a run failed: the reasons of its failures, each once, the most frequent
    // first (in plan order among equals). Neither an item that reached its destination while
    // staying at its old place, nor a reduction that was not lighter, nor a stop is a failure.
    static QList<FailureReason> failureReasons(const ExecutionReport& report);
    // A reason as the toast says it, a phrase to follow « Cause : ».
    static QString reasonText(const FailureReason& reason);

    // The toast of a finished undo: the items this undo put back, as the executor counted them (not
    // the run's count: an earlier undo or the user may have put some back already), and its
    // conflicts.
    static ToastContent afterUndo(const UndoReport& report);

    Kind kind() const { return static_cast<Kind>(value.index()); }
    template <typename T>
    const T* as() const
    {
        return std::get_if<T>(&value);
    }

    // The toast's sentence.
    QString message() const;
    // How long the toast stays, in seconds: 3 for busy and for an undo without conflict, else 5.
    double duration() const;

    friend bool operator==(const ToastContent&, const ToastContent&) = default;
};

} // namespace quorvane
