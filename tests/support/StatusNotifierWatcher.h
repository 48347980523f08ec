#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

class QDBusServiceWatcher;

namespace quorvane::test {

// The tray host's side of the StatusNotifierItem protocol, as a desktop panel offers it on the
// session bus: tray icons register with it, and it says a host shows them. Registered items are
// dropped when their owner leaves the bus. Main thread; the bus calls arrive through the event loop.
class StatusNotifierWatcher final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)
public:
    static constexpr char serviceName[] = "org.kde.StatusNotifierWatcher";
    static constexpr char objectPath[] = "/StatusNotifierWatcher";

    explicit StatusNotifierWatcher(QObject* parent = nullptr);
    ~StatusNotifierWatcher() override;

    // Takes the service name on `bus` and exports this object there; false when the name is taken.
    bool registerOn(const QDBusConnection& bus);

    bool isStatusNotifierHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // Each item as "<bus name><object path>".
    QStringList registeredStatusNotifierItems() const { return m_items; }

public slots:
    // `service` is the item's bus name, or only its object path (the caller's name is taken then).
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    void ownerLeft(const QString& busName);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_owners;
    QStringList m_items;
};

} // namespace quorvane::test
