#pragma once

#include "TempTree.h"

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QWidget>

// What a person does with the pointer on a test's X desktop, through xdotool, and a picture of that
// desktop for a person to look at.
namespace quorvane::test {

inline bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A click of the pointer in the middle of a widget on screen.
inline bool click(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// The whole screen, saved as `name`.png among the test's pictures.
inline void screenshot(const QString& name)
{
    QProcess::execute(QStringLiteral("import"),
                      {"-window", "root", QDir(testOutputFolder()).filePath(name + QStringLiteral(".png"))});
}

} // namespace quorvane::test
