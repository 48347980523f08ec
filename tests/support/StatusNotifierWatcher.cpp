#include "StatusNotifierWatcher.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>

namespace quorvane::test {

namespace {

const QString kItemPath = QStringLiteral("/StatusNotifierItem");

} // namespace

StatusNotifierWatcher::StatusNotifierWatcher(QObject* parent)
    : QObject(parent)
    , m_bus(QString())
    , m_owners(new QDBusServiceWatcher(this))
{
    m_owners->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_owners, &QDBusServiceWatcher::serviceUnregistered, this, &StatusNotifierWatcher::ownerLeft);
}

StatusNotifierWatcher::~StatusNotifierWatcher()
{
    if (m_bus.isConnected()) {
        m_bus.unregisterObject(QLatin1String(objectPath));
        m_bus.unregisterService(QLatin1String(serviceName));
    }
}

bool StatusNotifierWatcher::registerOn(const QDBusConnection& bus)
{
    m_bus = bus;
    m_owners->setConnection(m_bus);
    return m_bus.registerService(QLatin1String(serviceName)) &&
           m_bus.registerObject(QLatin1String(objectPath), this,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                    QDBusConnection::ExportAllProperties);
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service)
{
    QString busName = service;
    QString path = kItemPath;
    if (service.startsWith(QLatin1Char('/'))) {
        busName = message().service();
        path = service;
    }
    const QString item = busName + path;
    if (m_items.contains(item))
        return;
    m_items.append(item);
    m_owners->addWatchedService(busName);
    emit StatusNotifierItemRegistered(item);
}

void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString&)
{
    emit StatusNotifierHostRegistered();
}

void StatusNotifierWatcher::ownerLeft(const QString& busName)
{
    m_owners->removeWatchedService(busName);
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        const QString item = m_items.at(i);
        if (item.startsWith(busName + QLatin1Char('/'))) {
            m_items.removeAt(i);
            emit StatusNotifierItemUnregistered(item);
        }
    }
}

} // namespace quorvane::test
