#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace quorvane::test {

// The desktop's portal as far as choosing a folder goes: it keeps what it was asked and answers
// on the request object the caller's token names, with the code and folders it is told to.
class FakeFileChooser final : public QDBusVirtualObject
{
public:
    static constexpr const char* path = "/org/freedesktop/portal/desktop";
    static constexpr const char* service = "org.freedesktop.portal.Desktop";

    explicit FakeFileChooser(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    // Serves the portal on its bus; whether it could.
    bool serve() { return m_bus.registerVirtualObject(path, this) && m_bus.registerService(service); }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != "org.freedesktop.portal.FileChooser" || message.member() != "OpenFile")
            return false;
        ++asks;
        asked = message.arguments();
        options = qdbus_cast<QVariantMap>(message.arguments().last());
        const QString request = QString("%1/request/%2/%3")
                                    .arg(path, message.service().mid(1).replace('.', '_'),
                                         options.value("handle_token").toString());
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QTimer::singleShot(0, [bus = m_bus, request, code = code, uris = uris] {
            QDBusMessage response =
                QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
            response << code << QVariantMap{{"uris", uris}};
            QDBusConnection(bus).send(response);
        });
        return true;
    }

    uint code = 0;
    QStringList uris;
    int asks = 0;
    QVariantList asked; // parent window, title, options of the last question
    QVariantMap options;

private:
    QDBusConnection m_bus;
};

} // namespace quorvane::test
