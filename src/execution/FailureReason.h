#pragma once

#include <QHashFunctions>
#include <QtGlobal>
#include <system_error>

QT_FORWARD_DECLARE_CLASS(QDebug)

namespace quorvane {

// Why one file operation failed.
struct FailureReason
{
    // Declared in this order.
    enum class Kind
    {
        other,
        sourceMissing,
        destinationExists,
        notPermitted,
        sourceLeftBehind,
        notLighter,
        stopped,
        // The item at the source is another kind of item than the one the plan was made for (a
        // file become a folder or a link, or the reverse): it was left where it is.
        sourceChanged,
    };

    // Conversion steps' own codes, carried by `other`.
    enum ConversionCode : int
    {
        imageUnreadable = -1,
        imageOutputNotCreatable = -2,
        imageOutputNotFinalised = -3,
        documentUnreadable = -4,
        pdfUnreadable = -5,
        pdfPageNotRendered = -6,
        noVideoExporter = -7,
        videoExportFailed = -8,
        workbookUnreadable = -9,
        // Quorvane's picture decoder (its program, beside the plug-ins) could not be started: an
        // incomplete installation, as a missing plug-in is for noVideoExporter. Nothing is known
        // of the source.
        noPictureDecoder = -10,
    };

    Kind kind = Kind::other;
    int code = 0; // for other: an errno value, or a negative conversion code

    FailureReason() = default;
    FailureReason(Kind k)
        : kind(k)
    {
    }
    static FailureReason other(int code)
    {
        FailureReason reason(Kind::other);
        reason.code = code;
        return reason;
    }
    // EPERM and EACCES: notPermitted; ENOENT: sourceMissing; EEXIST: destinationExists; else other.
    static FailureReason fromErrno(int error);
    // The reason carried by a system error: an error of the generic or system category (an errno
    // value, as the platform layer and std::filesystem report them) goes through fromErrno; a code
    // of any other category becomes other with that code.
    static FailureReason fromError(const std::error_code& error);

    friend bool operator==(const FailureReason& a, const FailureReason& b)
    {
        return a.kind == b.kind && (a.kind != Kind::other || a.code == b.code);
    }
};

size_t qHash(const FailureReason& reason, size_t seed = 0);

// For the log: the kind's name, and for `other` its code with the system's words for an errno value
// ("other 36, File name too long").
QDebug operator<<(QDebug debug, const FailureReason& reason);

} // namespace quorvane
