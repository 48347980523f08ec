#include "platform/desktop/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using namespace quorvane::platform;
using Namespaces = DesktopAppearance::Namespaces;
using Settings = Appearance::Settings;

Q_DECLARE_METATYPE(Namespaces)

namespace {

// A desktop portal's settings interface, answering from a table, on its own thread so that the
// appearance's blocking call at start can be answered.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    Namespaces values;

public slots:
    // Registers on the bus from the portal's own thread.
    bool serve(const QString& address)
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("portal"));
        return bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
               bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    Namespaces ReadAll(const QStringList& groups)
    {
        Namespaces answer;
        for (const QString& group : groups)
            if (values.contains(group))
                answer.insert(group, values.value(group));
        return answer;
    }
    void change(const QString& group, const QString& key, const QVariant& value)
    {
        values[group].insert(key, value);
        emit SettingChanged(group, key, QDBusVariant(value));
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

QVariantMap map(std::initializer_list<std::pair<const char*, QVariant>> entries)
{
    QVariantMap result;
    for (const auto& [key, value] : entries)
        result.insert(QString::fromLatin1(key), value);
    return result;
}

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kGnome = QStringLiteral("org.gnome.desktop.interface");
const QString kA11y = QStringLiteral("org.gnome.desktop.a11y.interface");

} // namespace

class DesktopAppearanceTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qDBusRegisterMetaType<Namespaces>(); }

    // How the portal's values become settings.
    void settingsFrom_data()
    {
        QTest::addColumn<Namespaces>("values");
        QTest::addColumn<int>("scheme");
        QTest::addColumn<bool>("contrast");
        QTest::addColumn<bool>("reduceMotion");
        const int light = int(ColorScheme::light), dark = int(ColorScheme::dark);
        const int hcLight = int(ColorScheme::highContrastLight), hcDark = int(ColorScheme::highContrastDark);
        QTest::newRow("nothing published") << Namespaces{} << light << false << false;
        QTest::newRow("portal prefers dark")
            << Namespaces{{kAppearance, map({{"color-scheme", 1u}})}} << dark << false << false;
        QTest::newRow("portal prefers light over GNOME dark")
            << Namespaces{{kAppearance, map({{"color-scheme", 2u}})},
                          {kGnome, map({{"color-scheme", "prefer-dark"}, {"gtk-theme", "Adwaita-dark"}})}}
            << light << false << false;
        QTest::newRow("no preference, GNOME prefers dark")
            << Namespaces{{kAppearance, map({{"color-scheme", 0u}})},
                          {kGnome, map({{"color-scheme", "prefer-dark"}})}}
            << dark << false << false;
        QTest::newRow("no preference, dark theme")
            << Namespaces{{kGnome, map({{"color-scheme", "default"}, {"gtk-theme", "Adwaita-dark"}})}} << dark
            << false << false;
        QTest::newRow("light theme") << Namespaces{{kGnome, map({{"gtk-theme", "Adwaita"}})}} << light
                                     << false << false;
        QTest::newRow("high-contrast theme")
            << Namespaces{{kGnome, map({{"gtk-theme", "HighContrast"}})}} << hcLight << false << false;
        QTest::newRow("inverse high-contrast theme")
            << Namespaces{{kGnome, map({{"gtk-theme", "HighContrastInverse"}})}} << hcDark << false << false;
        QTest::newRow("GNOME high contrast")
            << Namespaces{{kA11y, map({{"high-contrast", true}})}} << light << true << false;
        QTest::newRow("portal contrast")
            << Namespaces{{kAppearance, map({{"contrast", 1u}})}} << light << true << false;
        QTest::newRow("animations off")
            << Namespaces{{kGnome, map({{"enable-animations", false}})}} << light << false << true;
        QTest::newRow("portal reduced motion")
            << Namespaces{{kAppearance, map({{"reduced-motion", 1u}})}} << light << false << true;
        QTest::newRow("value wrapped twice")
            << Namespaces{{kAppearance, map({{"color-scheme", QVariant::fromValue(QDBusVariant(1u))}})}}
            << dark << false << false;
        QTest::newRow("ill-typed values ignored")
            << Namespaces{{kAppearance, map({{"color-scheme", "dark"}})},
                          {kGnome, map({{"enable-animations", "no"}})},
                          {kA11y, map({{"high-contrast", 1u}})}}
            << light << false << false;
    }
    void settingsFrom()
    {
        QFETCH(Namespaces, values);
        QFETCH(int, scheme);
        QFETCH(bool, contrast);
        QFETCH(bool, reduceMotion);
        const Settings settings = DesktopAppearance::settingsFrom(values);
        QCOMPARE(int(settings.colorScheme), scheme);
        QCOMPARE(settings.increasedContrast, contrast);
        QCOMPARE(settings.reduceMotion, reduceMotion);
        QVERIFY(settings.reduceTransparency);
    }

    // Without a bus the desktop cannot be asked: the defaults hold.
    void withoutBus()
    {
        const DesktopAppearance appearance(QDBusConnection(QStringLiteral("nowhere")));
        QCOMPARE(appearance.settings(), Settings{});
    }

    // A real bus: the portal's values at start, then its change signals.
    void throughThePortal()
    {
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address=1")});
        QVERIFY2(daemon.waitForStarted(), "dbus-daemon is needed for this test");
        QVERIFY(daemon.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        QVERIFY(!address.isEmpty());

        {
            // Asking a bus where no portal runs answers at once with the defaults.
            QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("empty"));
            QVERIFY(client.isConnected());
            QElapsedTimer timer;
            timer.start();
            const DesktopAppearance appearance(client);
            QCOMPARE(appearance.settings(), Settings{});
            QVERIFY(timer.elapsed() < 1000);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("empty"));

        QThread thread;
        thread.start();
        auto* portal = new FakePortal;
        portal->values = {{kAppearance, map({{"color-scheme", 1u}})},
                          {kGnome, map({{"enable-animations", true}})}};
        portal->moveToThread(&thread);
        {
            bool serving = false;
            QMetaObject::invokeMethod(portal, "serve", Qt::BlockingQueuedConnection,
                                      Q_RETURN_ARG(bool, serving), Q_ARG(QString, address));
            QVERIFY(serving);

            QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("client"));
            DesktopAppearance appearance(client);
            QCOMPARE(appearance.settings().colorScheme, ColorScheme::dark);
            QVERIFY(!appearance.settings().reduceMotion);

            QSignalSpy changed(&appearance, &Appearance::changed);
            const auto change = [&](const QString& group, const char* key, const QVariant& value) {
                QMetaObject::invokeMethod(portal, "change", Qt::QueuedConnection, Q_ARG(QString, group),
                                          Q_ARG(QString, QString::fromLatin1(key)), Q_ARG(QVariant, value));
            };
            change(kAppearance, "color-scheme", 2u);
            QTRY_COMPARE(changed.count(), 1);
            QCOMPARE(appearance.settings().colorScheme, ColorScheme::light);

            change(kGnome, "enable-animations", false);
            QTRY_COMPARE(changed.count(), 2);
            QVERIFY(appearance.settings().reduceMotion);

            // Values that change nothing the interface follows send no signal.
            change(kAppearance, "color-scheme", 2u);
            change(QStringLiteral("org.gnome.desktop.background"), "picture-uri",
                   QStringLiteral("file:///x"));
            change(kAppearance, "accent-color", 3u);
            change(kA11y, "high-contrast", true); // the last one changes: waiting for it flushes the others
            QTRY_COMPARE(changed.count(), 3);
            QVERIFY(appearance.settings().increasedContrast);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QMetaObject::invokeMethod(portal, "deleteLater");
        thread.quit();
        thread.wait();
        daemon.terminate();
        daemon.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(DesktopAppearanceTest)
#include "tst_desktop_appearance.moc"
