#include "platform/desktop/Appearance.h"

#include "platform/desktop/DesktopAppearance.h"

#include <QCoreApplication>
#include <QPointer>

namespace quorvane::platform {

namespace {
Appearance* g_installed = nullptr;
}

Appearance::Appearance(QObject* parent)
    : QObject(parent)
{
}

Appearance::Settings Appearance::settings() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings;
}

void Appearance::setSettings(const Settings& settings)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_settings == settings)
            return;
        m_settings = settings;
    }
    emit changed();
}

Appearance& Appearance::current()
{
    if (g_installed)
        return *g_installed;
    // Owned by the application object; made again if asked for after that object has gone.
    static QPointer<DesktopAppearance> desktop;
    if (!desktop)
        desktop = new DesktopAppearance(QCoreApplication::instance());
    return *desktop;
}

void Appearance::install(Appearance* appearance)
{
    g_installed = appearance;
}

} // namespace quorvane::platform
