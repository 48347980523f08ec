#include "app/TrayIcon.h"

#include "app/Application.h"

#include <QMenu>
#include <QSystemTrayIcon>

// The icon is compiled into this library, which a static link would otherwise leave out.
static void initApplicationResources()
{
    Q_INIT_RESOURCE(app);
}

namespace quorvane {

namespace {

QIcon applicationIcon()
{
    initApplicationResources();
    return QIcon(QStringLiteral(":/app/quorvane.svg"));
}

} // namespace

TrayIcon::TrayIcon(Application& application, QObject* parent)
    : QObject(parent)
    , m_menu(new QMenu)
    , m_icon(new QSystemTrayIcon(applicationIcon(), this))
{
    m_icon->setToolTip(QStringLiteral("Quorvane"));
    m_menu->addAction(tr("Quitter Quorvane"), &application, &Application::requestQuit);
    m_icon->setContextMenu(m_menu);
}

TrayIcon::~TrayIcon()
{
    delete m_menu;
}

void TrayIcon::show()
{
    m_icon->show();
}

QString TrayIcon::noTrayNotice()
{
    return tr("Quorvane tourne sans icône : ce bureau n'a pas de zone de notification. Pour ouvrir la "
              "rosace, associe la commande « quorvane --rosace » à un raccourci dans les réglages du "
              "bureau ; pour quitter, lance « pkill -TERM quorvane ».");
}

} // namespace quorvane
