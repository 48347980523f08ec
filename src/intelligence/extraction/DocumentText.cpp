#include "intelligence/extraction/DocumentText.h"

#include "core/Paths.h"
#include "execution/FileFailure.h"
#include "execution/documents/DocumentConversion.h"
#include "execution/spreadsheets/ZipArchive.h"
#include "intelligence/extraction/OpenDocumentText.h"
#include "intelligence/extraction/RtfText.h"
#include "platform/RegularFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <unistd.h>

namespace quorvane {

namespace {

constexpr qint64 largestDocument = 50'000'000;
// More text than any caller keeps: a program that writes more is stopped there.
constexpr qint64 largestOutput = 8'000'000;

// Up to count bytes of the open file from its start.
QByteArray leadingBytes(const platform::RegularFile& file, qint64 count)
{
    QFile input;
    if (!input.open(file.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !input.seek(0))
        return {};
    return input.read(count);
}

// catdoc's UTF-8 text of the open document, given on its standard input, from its standard output;
// none when it is missing, fails, runs past the time-out or writes too much.
std::optional<QString> catdocText(const platform::RegularFile& file, std::chrono::milliseconds timeOut)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("catdoc"));
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    // No line wrapping, UTF-8 output. The document is the one already open (no name reaches catdoc,
    // so nothing put in the document's place since can hold it up).
    process.setProgram(program);
    process.setArguments({QStringLiteral("-w"), QStringLiteral("-d"), QStringLiteral("utf-8")});
    process.setStandardInputFile(file.procPath());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted())
        return QString();
    const QDeadlineTimer deadline(timeOut);
    QByteArray output;
    bool finished = false;
    while (!deadline.hasExpired() && output.size() <= largestOutput) {
        if (process.waitForFinished(int(std::min<qint64>(deadline.remainingTime(), 100)))) {
            finished = true;
            break;
        }
        output.append(process.readAllStandardOutput());
        if (process.state() == QProcess::NotRunning)
            break;
    }
    if (!finished && process.state() != QProcess::NotRunning) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.kill();
        process.waitForFinished();
        return QString();
    }
    output.append(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(output);
}

// LibreOffice's plain-text export of the document.
QString officeText(const Path& file, std::chrono::milliseconds timeOut)
{
    if (!documentConversionAvailable())
        return {};
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const Path text = appendingComponent(folder.path(), QStringLiteral("document.txt"));
    try {
        convertDocumentFile(file, text, ConvertDocuments::Format::txt, {}, timeOut);
    } catch (const FileFailure&) {
        return {};
    }
    QFile result(text);
    if (!result.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(result.read(largestOutput));
}

} // namespace

QString documentText(const Path& file, DocumentType type, std::chrono::milliseconds timeOut)
{
    // Opened without waiting, and only when it is a regular file: a named pipe given a document's
    // name would otherwise hold the reader until some writer came, a device feed it without end.
    const auto opened = platform::RegularFile::open(file);
    if (!opened.isOpen() || opened.size() > largestDocument)
        return {};
    switch (type) {
    case DocumentType::word97: {
        const QByteArray start = leadingBytes(opened, 8);
        // Word also saves RTF under this name; catdoc would pass any other bytes through as text.
        if (start.startsWith("{\\rtf"))
            return rtfText(leadingBytes(opened, largestDocument));
        if (start != QByteArray::fromHex("d0cf11e0a1b11ae1"))
            return {};
        if (const auto text = catdocText(opened, timeOut))
            return *text;
        return officeText(file, timeOut);
    }
    case DocumentType::rtf:
        return rtfText(leadingBytes(opened, largestDocument));
    case DocumentType::openDocumentText:
        try {
            return openDocumentText(file);
        } catch (const ZipArchive::Unreadable&) {
        } catch (const FileFailure&) {
        }
        return {};
    }
    return {};
}

} // namespace quorvane
