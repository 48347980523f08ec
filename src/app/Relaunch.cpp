/*
 * Hands the restart to a detached `/bin/sh`, which outlives this process and can therefore watch
 * for its end before executing the program.
 */
#include "app/Relaunch.h"

#include <QProcess>

namespace quorvane {

const QString Relaunch::script =
    QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.1; done; exec \"$0\"");

bool Relaunch::start(const QString& program, qint64 pid)
{
    return QProcess::startDetached(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), script, program, QString::number(pid)});
}

} // namespace quorvane
