#include "platform/desktop/IBusEmojiChooser.h"

#include <QProcess>
#include <QStandardPaths>

namespace quorvane::platform {

IBusEmojiChooser::IBusEmojiChooser()
    : m_program(QStandardPaths::findExecutable(QStringLiteral("ibus")))
{
}

void IBusEmojiChooser::open()
{
    if (m_program.isEmpty())
        return;
    // Detached: the chooser outlives this call and is reaped by the system, not by us. A chooser
    // that cannot start leaves the field as it is, which the user sees.
    QProcess::startDetached(m_program, {QStringLiteral("emoji")});
}

} // namespace quorvane::platform
