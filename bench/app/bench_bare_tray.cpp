// The least a Qt program does to sit in the tray: one QSystemTrayIcon with the application's icon,
// nothing else. The peer that bench_tray_start measures quorvane against.
#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QSystemTrayIcon icon(QIcon(QStringLiteral(":/app/quorvane.svg")));
    icon.show();
    return application.exec();
}
