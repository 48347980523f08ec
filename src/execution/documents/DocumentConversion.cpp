#include "execution/documents/DocumentConversion.h"

#include "core/Paths.h"
#include "execution/FileFailure.h"
#include "platform/FileTree.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

namespace {

using Format = ConvertDocuments::Format;

constexpr int pollMilliseconds = 100;

QString locateOffice()
{
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            return program;
    }
    return {};
}

// The export filter for each format. Plain text is UTF-8 with LF line ends and no byte order mark
// (the fifth option); HTML is UTF-8 with its pictures embedded, so the result is one file.
QString exportFilter(Format format)
{
    switch (format) {
    case Format::docx:
        return QStringLiteral("docx:MS Word 2007 XML");
    case Format::odt:
        return QStringLiteral("odt:writer8");
    case Format::rtf:
        return QStringLiteral("rtf:Rich Text Format");
    case Format::txt:
        return QStringLiteral("txt:Text (encoded):UTF8,LF,,,false");
    case Format::html:
        return QStringLiteral("html:HTML (StarWriter):EmbedImages");
    }
    return {};
}

bool inherits(const QMimeType& type, const char* name)
{
    return type.inherits(QString::fromLatin1(name));
}

// LibreOffice imports any file it does not recognise as plain text. A word-processing source must
// therefore look like one by its content (a ZIP package, an OLE compound file or RTF), and a text
// source like text, so that a damaged document fails instead of turning into a page of noise.
bool looksLikeDocument(const Path& input, const QString& extension)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(input, QMimeDatabase::MatchContent);
    if (extension == QLatin1String("txt"))
        return inherits(type, "text/plain") || inherits(type, "application/x-zerosize");
    return inherits(type, "application/zip") || inherits(type, "application/x-ole-storage") ||
           inherits(type, "application/rtf") || inherits(type, "text/rtf");
}

// A folder next to the temporary (named after it, so the executor's clean-up of a temporary's
// companions also removes it after a crash) that holds the link to the source, LibreOffice's
// output and, when the shared profile is busy, a profile of its own. Removed when the step ends.
class WorkFolder
{
public:
    explicit WorkFolder(const Path& temporary)
        : m_path(temporary + QStringLiteral(".office"))
    {
        removeItemQuietly(m_path);
        if (::mkdir(QFile::encodeName(m_path).constData(), 0700) != 0)
            m_error = errno;
    }
    ~WorkFolder() { removeItemQuietly(m_path); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    int error() const { return m_error; }
    Path path(const QString& name) const { return appendingComponent(m_path, name); }

private:
    Path m_path;
    int m_error = 0;
};

// LibreOffice's user profile. A private one keeps our runs apart from the user's own LibreOffice
// (which would otherwise receive the request and answer at once); keeping it in our cache folder
// between runs saves the profile's creation at every start. A run that finds it in use by another
// conversion takes a throw-away profile in its work folder.
class Profile
{
public:
    explicit Profile(const WorkFolder& work)
    {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (!cache.isEmpty() && QDir().mkpath(cache)) {
            const QString shared = appendingComponent(cache, QStringLiteral("libreoffice-profile"));
            m_lock = std::make_unique<QLockFile>(shared + QStringLiteral(".lock"));
            if (m_lock->tryLock(0)) {
                m_path = shared;
                return;
            }
            m_lock.reset();
        }
        m_path = work.path(QStringLiteral("profile"));
    }

    QString argument() const
    {
        return QStringLiteral("-env:UserInstallation=") +
               QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded);
    }

private:
    std::unique_ptr<QLockFile> m_lock;
    Path m_path;
};

enum class RunEnd
{
    finished,
    stopped,
    timedOut,
    notStarted
};

// Runs the program in a process group of its own, so that a kill reaches LibreOffice's own child
// processes too, and waits for it, asking the stop check every 100 ms.
RunEnd runOffice(const QString& program, const QStringList& arguments, const StopCheck& shouldStop,
                 std::chrono::milliseconds timeOut)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("svp"));
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted())
        return RunEnd::notStarted;

    const QDeadlineTimer deadline(timeOut);
    auto killGroup = [&process] {
        const qint64 pid = process.processId();
        if (pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        process.kill();
        process.waitForFinished();
    };
    while (!process.waitForFinished(pollMilliseconds)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (shouldStop && shouldStop()) {
            killGroup();
            return RunEnd::stopped;
        }
        if (deadline.hasExpired()) {
            killGroup();
            return RunEnd::timedOut;
        }
    }
    return RunEnd::finished;
}

} // namespace

bool documentConversionAvailable()
{
    return !locateOffice().isEmpty();
}

void convertDocumentFile(const Path& source, const Path& temporary, ConvertDocuments::Format format,
                         const StopCheck& shouldStop, std::chrono::milliseconds timeOut)
{
    auto unreadable = [&source] {
        return FileFailure(unreadableSourceReason(source, FailureReason::documentUnreadable));
    };

    // Checked before LibreOffice starts: a named pipe in the document's place would hold it up until
    // the time-out, a device would feed it without end.
    const platform::RegularFile file = openSource(source, FailureReason::documentUnreadable);
    const QString program = locateOffice();
    if (program.isEmpty())
        throw unreadable();
    const QString extension = pathExtension(lastComponent(source)).toLower();
    if (!looksLikeDocument(file.procPath(), extension))
        throw unreadable();
    if (fileStat(temporary))
        throw FileFailure(FailureReason::Kind::destinationExists);

    WorkFolder work(temporary);
    if (work.error() != 0)
        throw FileFailure(FailureReason::fromErrno(work.error()));
    // LibreOffice names its output after its input: a link with a fixed name gives a known output
    // name whatever the source is called, and keeps anything LibreOffice writes beside its input
    // out of the user's folder.
    const Path input = work.path(QStringLiteral("document.") + extension);
    if (!QFile::link(source, input))
        throw unreadable();
    const Path outputFolder = work.path(QStringLiteral("out"));
    const Profile profile(work);

    const QStringList arguments{profile.argument(),
                                QStringLiteral("--headless"),
                                QStringLiteral("--invisible"),
                                QStringLiteral("--nologo"),
                                QStringLiteral("--nodefault"),
                                QStringLiteral("--norestore"),
                                QStringLiteral("--nolockcheck"),
                                QStringLiteral("--convert-to"),
                                exportFilter(format),
                                QStringLiteral("--outdir"),
                                outputFolder,
                                input};
    switch (runOffice(program, arguments, shouldStop, timeOut)) {
    case RunEnd::stopped:
        throw FileFailure(FailureReason::Kind::stopped);
    case RunEnd::timedOut:
    case RunEnd::notStarted:
        throw unreadable();
    case RunEnd::finished:
        break;
    }

    // LibreOffice reports a document it cannot load on its output and still exits with 0: the
    // output file is the only sign of success.
    const Path output =
        appendingComponent(outputFolder, QStringLiteral("document.") + ConvertDocuments::rawValue(format));
    const auto written = fileStat(output);
    if (!written || !written->isRegularFile())
        throw unreadable();
    if (const std::error_code error = platform::exclusiveRename(output, temporary))
        throw FileFailure(FailureReason::fromError(error));
}

} // namespace quorvane
