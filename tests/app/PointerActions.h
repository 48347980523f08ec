#pragma once

#include "TempTree.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>
#include <optional>

// What a person does with the pointer on a test's X desktop, through xdotool, and a picture of that
// desktop for a person to look at.
namespace quorvane::test {

// The first of the programs these helpers run that is not installed; empty when none is missing.
inline QString missingPointerTool()
{
    for (const QString& tool : {QStringLiteral("xdotool"), QStringLiteral("import")})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    return {};
}

inline bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A press of the pointer's button at `from`, the pointer moved by `by` in steps as a hand moves it,
// and let go, in the X server's pixels.
inline bool drag(const QPoint& from, const QPoint& by)
{
    constexpr int steps = 12;
    QStringList arguments{"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()),
                          "mousedown", "1"};
    for (int step = 1; step <= steps; ++step) {
        const QPoint at = from + by * step / steps;
        arguments += {"sleep", "0.02", "mousemove", QString::number(at.x()), QString::number(at.y())};
    }
    arguments += {"sleep", "0.05", "mouseup", "1"};
    return xdotool(arguments);
}

// A click of the pointer in the middle of a widget on screen.
inline bool click(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// Where the X server has `window` now, which Qt may have asked to move and not heard back of yet;
// none when xwininfo cannot tell.
inline std::optional<QRect> serverGeometry(const QWidget* window)
{
    QProcess process;
    process.start(QStringLiteral("xwininfo"), {"-id", QString::number(window->winId())});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return std::nullopt;
    QMap<QString, int> values;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (const qsizetype colon = line.indexOf(':'); colon > 0)
            values.insert(QString::fromLatin1(line.left(colon).trimmed()),
                          line.mid(colon + 1).trimmed().toInt());
    return QRect(values.value("Absolute upper-left X"), values.value("Absolute upper-left Y"),
                 values.value("Width"), values.value("Height"));
}

// Whether the X server gives the keyboard to `window`.
inline bool hasKeyboard(const QWidget* window)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), {"getactivewindow"});
    return process.waitForFinished(10000) && process.exitCode() == 0 &&
           process.readAllStandardOutput().trimmed() == QByteArray::number(window->winId());
}

// The whole screen, saved as `name`.png among the test's pictures.
inline void screenshot(const QString& name)
{
    QProcess::execute(QStringLiteral("import"),
                      {"-window", "root", QDir(testOutputFolder()).filePath(name + QStringLiteral(".png"))});
}

} // namespace quorvane::test
