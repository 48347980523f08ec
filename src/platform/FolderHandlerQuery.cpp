#include "platform/FolderHandlerQuery.h"

namespace quorvane::platform {

FolderHandlerQuery::FolderHandlerQuery(QObject* parent)
    : QObject(parent)
{
    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, [this] {
        m_query.kill();
        finish({});
    });
    connect(&m_query, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish({});
    });
    connect(&m_query, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit && exitCode == 0
                   ? QString::fromUtf8(m_query.readAllStandardOutput()).trimmed()
                   : QString());
    });
}

FolderHandlerQuery::~FolderHandlerQuery()
{
    // Never left behind when the application ends first.
    if (m_query.state() != QProcess::NotRunning) {
        m_query.kill();
        m_query.waitForFinished(1000);
    }
}

void FolderHandlerQuery::start(std::chrono::milliseconds bound)
{
    m_query.start(QStringLiteral("xdg-mime"),
                  {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
    m_bound.start(bound);
}

void FolderHandlerQuery::finish(const QString& handler)
{
    if (m_answered)
        return;
    m_answered = true;
    m_bound.stop();
    emit answered(handler);
}

} // namespace quorvane::platform
