#include "FakeFileChooser.h"
#include "PrivateSessionBus.h"
#include "platform/KeyCode.h"
#include "platform/desktop/PortalFolderChooser.h"
#include "platform/desktop/PortalGlobalKeys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::platform;

namespace {

const QString portalPath = "/org/freedesktop/portal/desktop";
const QString portalInterface = "org.freedesktop.portal.GlobalShortcuts";

// The desktop's portal as far as global shortcuts go: it opens a session, answers on the request
// object the caller's token names, and keeps the shortcuts bound in the order they came.
class FakePortal final : public QDBusVirtualObject
{
public:
    // The connection is a handle to a shared one, kept so that signals can be sent outside a call.
    explicit FakePortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false leaves the message unhandled, and Qt answers the caller with an error.
        if (message.interface() != portalInterface)
            return false;
        // Forms the sender's part of the object path as the portal convention has it: the unique
        // name ":1.42" loses its colon and becomes "1_42". The caller can then work out the
        // request path from its own name and token.
        const QString sender = message.service().mid(1).replace('.', '_');
        // Both methods handled here take their options as the last argument.
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().last());
        const QString request =
            QString("%1/request/%2/%3").arg(portalPath, sender, options.value("handle_token").toString());
        QVariantMap results;
        if (message.member() == "CreateSession") {
            session = QString("%1/session/%2/%3")
                          .arg(portalPath, sender, options.value("session_handle_token").toString());
            results.insert("session_handle", session);
        } else if (message.member() == "BindShortcuts") {
            QList<QPair<QString, QVariantMap>> shortcuts;
            // The shortcuts are an array of structures, an id with its properties, which Qt hands
            // over undecoded. They are read in the order of the signature, with each begin matched
            // by its end.
            const QDBusArgument argument = message.arguments().at(1).value<QDBusArgument>();
            argument.beginArray();
            while (!argument.atEnd()) {
                QString id;
                QVariantMap properties;
                argument.beginStructure();
                argument >> id >> properties;
                argument.endStructure();
                shortcuts.append({id, properties});
            }
            argument.endArray();
            // Each call adds one entry holding its full list, so the test can tell a second
            // binding from a change to the first.
            bindings.append(shortcuts);
        } else {
            return false;
        }
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        // Sent from the event loop, after the reply above, so the caller learns its request path
        // before the result. The values are captured by copy because this call has returned by
        // then.
        QTimer::singleShot(0, [bus = m_bus, request, results] {
            QDBusMessage response =
                QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
            // The code must be unsigned to match the signal's signature; 0 means success.
            response << 0u << results;
            QDBusConnection(bus).send(response);
        });
        return true;
    }

    // Plays the desktop announcing a pressed shortcut. It needs a session, so it makes sense only
    // after CreateSession has been answered.
    void press(const QString& id)
    {
        QDBusMessage activated = QDBusMessage::createSignal(portalPath, portalInterface, "Activated");
        activated << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1) << QVariantMap();
        m_bus.send(activated);
    }

    QString session;
    QList<QList<QPair<QString, QVariantMap>>> bindings;

private:
    QDBusConnection m_bus;
};

} // namespace

class TestPortalGlobalKeys : public QObject
{
    Q_OBJECT
private slots:
    void bindsAndFires()
    {
        test::PrivateSessionBus bus;
        QVERIFY2(bus.isValid(), qPrintable(bus.error()));
        // The portal has a connection of its own, and so its own unique name, as a separate
        // process would. The name given here is what disconnectFromBus() needs at the end.
        QDBusConnection portalBus = QDBusConnection::connectToBus(bus.address(), "portal");
        FakePortal portal(portalBus);
        // The object is in place before the service name is taken, so no caller can find the name
        // without its object.
        QVERIFY(portalBus.registerVirtualObject(portalPath, &portal));
        QVERIFY(portalBus.registerService("org.freedesktop.portal.Desktop"));

        PortalGlobalKeys keys(bus.connection());
        QVERIFY(keys.capabilities().needsApproval);
        QVERIFY(!keys.capabilities().reportsTaken);
        QVERIFY(!keys.capabilities().temporaryKeys);
        // Asked before the session opens: bound once it does.
        QCOMPARE(
            keys.grab(1, KeyCode::space, Shortcut::control | Shortcut::option, "Ouvrir ou fermer la rosace"),
            GlobalKeys::Outcome::grabbed);
        // grab() has already answered by now; the session and the binding take several messages,
        // hence the wait.
        QTRY_COMPARE(portal.bindings.size(), 1);
        QCOMPARE(portal.bindings[0].size(), 1);
        // The number passed to grab() becomes the id's suffix, and the way back from a signal to
        // that number.
        QCOMPARE(portal.bindings[0][0].first, "quorvane-1");
        QCOMPARE(portal.bindings[0][0].second.value("preferred_trigger").toString(), "CTRL+ALT+space");
        QCOMPARE(portal.bindings[0][0].second.value("description").toString(), "Ouvrir ou fermer la rosace");

        QCOMPARE(keys.grab(2, KeyCode::r, Shortcut::control | Shortcut::option | Shortcut::shift, "Chercher"),
                 GlobalKeys::Outcome::grabbed);
        QTRY_COMPARE(portal.bindings.size(), 2);
        // The second call carries both shortcuts, not just the new one.
        QCOMPARE(portal.bindings[1].size(), 2);

        QSignalSpy activated(&keys, &GlobalKeys::activated);
        portal.press("quorvane-2");
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated[0][0].toUInt(), 2u);
        // Released keys and others' ids reach nothing.
        keys.release(2);
        // The two presses to be ignored go before the valid one. Messages keep their order, so
        // once quorvane-1 has arrived the others have been dealt with, and a count of 2 shows they
        // were dropped.
        portal.press("quorvane-2");
        portal.press("autre-1");
        portal.press("quorvane-1");
        QTRY_COMPARE(activated.size(), 2);
        QCOMPARE(activated[1][0].toUInt(), 1u);
        QDBusConnection::disconnectFromBus("portal");
    }

    // The folder chooser asks the desktop's portal for one folder or several, opening where told,
    // and reads its answer; without a portal it says so, for another chooser to take over.
    void folderChooserAsksThePortal()
    {
        test::PrivateSessionBus bus;
        QVERIFY2(bus.isValid(), qPrintable(bus.error()));
        PortalFolderChooser chooser(bus.connection());
        // Nobody owns the portal's name yet. The same chooser succeeds below, so this failure must
        // not be remembered.
        QCOMPARE(chooser.choose({}, "Dossier", "Choisir", std::nullopt).outcome,
                 PortalFolderChooser::Outcome::unavailable);

        QDBusConnection portalBus = QDBusConnection::connectToBus(bus.address(), "chooser");
        test::FakeFileChooser portal(portalBus);
        QVERIFY(portal.serve());
        // The answer is a URI: its %20 has to come back as a space in the local path.
        portal.uris = {"file:///home/ana/Documents/Factures%20EDF"};
        QCOMPARE(chooser.choose("x11:2a", "Le dossier", "Choisir", QString("/home/ana/Documents")),
                 (PortalFolderChooser::Answer{PortalFolderChooser::Outcome::chosen,
                                              {"/home/ana/Documents/Factures EDF"}}));
        QCOMPARE(portal.asked.at(0).toString(), "x11:2a");
        QCOMPARE(portal.asked.at(1).toString(), "Le dossier");
        QCOMPARE(portal.options.value("directory").toBool(), true);
        QCOMPARE(portal.options.value("multiple").toBool(), false);
        QCOMPARE(portal.options.value("accept_label").toString(), "Choisir");
        // The folder travels as bytes closed by a zero: 19 for the path and 1 for the end make 20.
        QCOMPARE(portal.options.value("current_folder").toByteArray(),
                 QByteArray("/home/ana/Documents\0", 20));
        portal.code = 1;
        QCOMPARE(chooser.choose({}, "Le dossier", "Choisir", std::nullopt).outcome,
                 PortalFolderChooser::Outcome::cancelled);
        // With no starting folder given, the option is left out altogether.
        QVERIFY(!portal.options.contains("current_folder"));
        // Several folders at once, when asked for.
        portal.code = 0;
        // The code is back to 0 first, or the answer would still read as cancelled.
        portal.uris = {"file:///home/ana/A", "file:///home/ana/B"};
        QCOMPARE(chooser.choose({}, "Des dossiers", "Ajouter", std::nullopt, true).folders,
                 (QStringList{"/home/ana/A", "/home/ana/B"}));
        QCOMPARE(portal.options.value("multiple").toBool(), true);
        QDBusConnection::disconnectFromBus("chooser");
    }

    void triggers_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("trigger");
        // Modifiers are sums of bits: 1 gives CTRL, 2 ALT, 4 SHIFT and 8 LOGO, so 7 gives the
        // first three in that order.
        QTest::newRow("search default") << KeyCode::space << 7 << "CTRL+ALT+SHIFT+space";
        QTest::newRow("fallback") << KeyCode::r << 3 << "CTRL+ALT+r";
        QTest::newRow("super and a function key") << 96 << 8 << "LOGO+F5";
        QTest::newRow("arrow") << KeyCode::leftArrow << 2 << "ALT+Left";
        QTest::newRow("key without a name") << 24 << 3 << "";
    }
    void triggers()
    {
        QFETCH(int, keyCode);
        QFETCH(int, modifiers);
        QFETCH(QString, trigger);
        QCOMPARE(PortalGlobalKeys::preferredTrigger(keyCode, Shortcut::Modifiers::fromInt(modifiers)),
                 trigger);
    }
};

QTEST_GUILESS_MAIN(TestPortalGlobalKeys)
#include "tst_portal_global_keys.moc"
