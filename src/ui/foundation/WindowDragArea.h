#pragma once

#include <QPoint>
#include <QWidget>

namespace quorvane {

// The background of a frameless panel: pressing the left button on it and dragging moves the
// window. The window manager moves it where it can (QWindow::startSystemMove); elsewhere the area
// follows the pointer itself. Controls placed above the area receive their own clicks.
class WindowDragArea : public QWidget
{
    Q_OBJECT
public:
    explicit WindowDragArea(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_following = false;
    QPoint m_pressGlobal;
    QPoint m_windowOrigin;
};

} // namespace quorvane
