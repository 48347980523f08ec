#include "app/TrayIcon.h"

#include "app/Application.h"
#include "app/Coordinator.h"
#include "app/MainWindowModel.h"
#include "ui/foundation/Wording.h"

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

TrayIcon::TrayIcon(Application& application, Coordinator* coordinator, QObject* parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_menu(new QMenu)
    , m_icon(new QSystemTrayIcon(applicationIcon(), this))
{
    m_icon->setToolTip(QStringLiteral("Quorvane"));
    m_menu->addAction(tr("Ouvrir Quorvane…"), this, [] {
        if (const auto& open = MainWindowModel::shared().open())
            open->openWindow();
    });
    // The main window on its General tab.
    m_menu->addAction(tr("Réglages…"), this, [] {
        MainWindowModel& model = MainWindowModel::shared();
        model.setTab(MainTab::general);
        if (const auto& open = model.open())
            open->openWindow();
    });
    m_menu->addSeparator();
    if (m_coordinator) {
        m_lastRun = m_menu->addAction(QString());
        m_lastRun->setEnabled(false);
        m_undo =
            m_menu->addAction(tr("Annuler le dernier rangement"), m_coordinator, &Coordinator::undoLastRun);
        m_menu->addSeparator();
        connect(m_coordinator, &Coordinator::undoableRunChanged, this, &TrayIcon::followUndoableRun);
        followUndoableRun();
    }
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

std::optional<QString> TrayIcon::lastRunLabel(const std::optional<UndoableRun>& run)
{
    if (!run)
        return std::nullopt;
    QStringList parts;
    if (run->title)
        parts.append(*run->title);
    if (run->count)
        parts.append(Wording::items(*run->count));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

void TrayIcon::followUndoableRun()
{
    const std::optional<QString> label = lastRunLabel(m_coordinator->undoableRun());
    m_lastRun->setVisible(label.has_value());
    m_lastRun->setText(tr("Dernier rangement : %1").arg(label.value_or(QString())));
    m_undo->setEnabled(m_coordinator->undoableRun().has_value());
}

} // namespace quorvane
