/*
 * Keeps the tray icon in step with the understanding pack's state. A state change goes through the
 * pace, which calls the painting step at once or after a wait, while a change of appearance calls
 * that step directly. The painting step reads the state afresh, so a delayed call shows the newest
 * one, and it leaves the tray alone when nothing visible has changed.
 */
#include "app/TrayIcon.h"

#include "app/AppMenu.h"
#include "app/Application.h"
#include "app/MenuBarIcon.h"
#include "app/ModelMenuItem.h"
#include "app/UpdatePace.h"
#include "intelligence/controller/Intelligence.h"
#include "platform/desktop/Appearance.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

// The icon is compiled into this library, which a static link would otherwise leave out.
static void initApplicationResources()
{
    // This function stands outside the namespace because Q_INIT_RESOURCE cannot be used inside
    // one.
    Q_INIT_RESOURCE(app);
}

namespace quorvane {

namespace {

QIcon applicationIcon()
{
    // The resource must be registered before its path is read, otherwise the icon would come out
    // empty.
    initApplicationResources();
    return QIcon(QStringLiteral(":/app/quorvane.svg"));
}

} // namespace

TrayIcon::TrayIcon(Application& application, Coordinator* coordinator, Intelligence* intelligence,
                   Updates* updates, QObject* parent)
    : QObject(parent)
    , m_intelligence(intelligence)
    , m_applicationIcon(applicationIcon())
    , m_menu(new AppMenu({coordinator, intelligence, updates, [&application] { application.requestQuit(); }},
                         this))
    , m_icon(new QSystemTrayIcon(m_applicationIcon, this))
    , m_pace(new UpdatePace(
          std::chrono::milliseconds(250), [this] { showPackState(); }, this))
{
    m_icon->setToolTip(QStringLiteral("Quorvane"));
    m_icon->setContextMenu(m_menu->menu());
    if (m_intelligence)
        connect(m_intelligence, &Intelligence::packStateChanged, this, &TrayIcon::packStateChanged);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, &TrayIcon::showPackState);
    // Nothing has been shown yet, so this first call gets past the comparison and sets an icon
    // before show() can run.
    showPackState();
}

TrayIcon::~TrayIcon() = default;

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

void TrayIcon::packStateChanged()
{
    // Progress within a download is paced; the start, the end and a failure show at once.
    const bool downloading = m_intelligence && m_intelligence->packState().is(ModelState::Kind::downloading);
    // The first downloading state paints at once and the following ones are paced. When the
    // download ends, now() also drops a waiting request.
    if (downloading && m_wasDownloading)
        m_pace->request();
    else
        m_pace->now();
    m_wasDownloading = downloading;
}

void TrayIcon::showPackState()
{
    ModelState state = m_intelligence ? m_intelligence->packState() : ModelState::missing();
    // The fraction is cut to whole percents before the comparison: two reports that both give 42
    // become 0.42, compare equal and cost one painting.
    if (state.is(ModelState::Kind::downloading))
        state = ModelState::downloading(ModelMenuItem::percent(state.fraction) / 100.0);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const Shown shown{state, platform::Appearance::current().settings().isDark(),
                      screen ? screen->devicePixelRatio() : 2};
    if (m_shown == shown)
        return;
    m_shown = shown;
    ++m_iconUpdates;
    m_icon->setIcon(MenuBarIcon::icon(m_applicationIcon, shown.pack, shown.darkPanel, shown.scale));
}

} // namespace quorvane
