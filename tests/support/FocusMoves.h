#pragma once

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QObject>
#include <QStringList>
#include <QWindow>

namespace quorvane::test {

// Where the keyboard went and which windows came and went, with the time of each since the
// recording began, for a test that fails on the keyboard to say what happened.
class FocusMoves
{
public:
    FocusMoves()
    {
        m_clock.start();
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &m_context,
                         [this](QWindow* focus) { note(focus ? focus->title() : QStringLiteral("none")); });
    }

    // Records the window's showing and hiding too.
    void watch(QWindow* window)
    {
        QObject::connect(window, &QWindow::visibleChanged, &m_context, [this, window](bool visible) {
            note(window->title() + (visible ? QStringLiteral(" shown") : QStringLiteral(" hidden")));
        });
    }

    void note(const QString& what)
    {
        m_moves << QStringLiteral("%1 ms: %2").arg(m_clock.elapsed()).arg(what);
    }

    QString text() const { return m_moves.join(QStringLiteral("; ")); }

private:
    QStringList m_moves;
    QElapsedTimer m_clock;
    QObject m_context; // ends the recording with the object
};

} // namespace quorvane::test
