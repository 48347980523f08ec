#include "platform/PluginLibrary.h"
#include "probe/ProbeInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace quorvane::platform;

namespace {

// Whether a file of that name is mapped into this process.
bool isMapped(const QString& fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains('/' + fileName.toUtf8() + '\n');
}

} // namespace

class PluginLibraryTest : public QObject
{
    Q_OBJECT

private slots:
    void loadsOnceForEveryThread();
    void unavailablePluginsSayWhy_data();
    void unavailablePluginsSayWhy();
};

void PluginLibraryTest::loadsOnceForEveryThread()
{
    // The probe is built beside the test, in the first folder searched.
    QCOMPARE(PluginLibrary::fileOf(QStringLiteral("quorvane_probe")).value_or(QString()),
             QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/libquorvane_probe.so"));
    std::atomic<ProbeInterface*> seen[8] = {};
    QList<QThread*> threads;
    for (auto& slot : seen)
        threads.append(QThread::create(
            [&slot] { slot = PluginLibrary::load<ProbeInterface>(QStringLiteral("quorvane_probe")); }));
    for (QThread* thread : threads)
        thread->start();
    for (QThread* thread : threads) {
        QVERIFY(thread->wait(10'000));
        delete thread;
    }
    ProbeInterface* probe = PluginLibrary::load<ProbeInterface>(QStringLiteral("quorvane_probe"));
    QVERIFY(probe != nullptr);
    QCOMPARE(probe->greeting(), QStringLiteral("bonjour"));
    for (const auto& slot : seen)
        QCOMPARE(slot.load(), probe);
}

void PluginLibraryTest::unavailablePluginsSayWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // written as the plug-in's file when not empty
    QTest::addColumn<bool>("askAbsentInterface");
    QTest::addColumn<PluginError::Reason>("reason");
    QTest::newRow("no such file") << "quorvane_nowhere" << QByteArray() << false
                                  << PluginError::Reason::missing;
    QTest::newRow("not a library") << "quorvane_garbage"
                                   << QByteArray("\x7f"
                                                 "ELF? no, a text file\n")
                                   << false << PluginError::Reason::unloadable;
    QTest::newRow("other interface") << "quorvane_probe" << QByteArray() << true
                                     << PluginError::Reason::wrongInterface;
    // Built for another version of the program: refused on its id, before any of its code runs.
    QTest::newRow("other version") << "quorvane_probe_former" << QByteArray() << false
                                   << PluginError::Reason::otherVersion;
}

void PluginLibraryTest::unavailablePluginsSayWhy()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, askAbsentInterface);
    QFETCH(PluginError::Reason, reason);
    const QString path =
        QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/lib%1.so").arg(name);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    PluginError error;
    // Asked twice: a failure is remembered and said again.
    for (int round = 0; round < 2; ++round) {
        error = {};
        const bool found = askAbsentInterface ? PluginLibrary::load<AbsentInterface>(name, &error) != nullptr
                                              : PluginLibrary::load<ProbeInterface>(name, &error) != nullptr;
        QVERIFY(!found);
        QCOMPARE(error.reason, reason);
        QCOMPARE(error.plugin, name);
        QVERIFY(!error.detail.isEmpty());
    }
    // Never loaded; the probe of the row that asks another interface is, by the test above.
    if (!askAbsentInterface)
        QVERIFY(!isMapped(QStringLiteral("lib%1.so").arg(name)));
    if (!content.isEmpty())
        QFile::remove(path);
}

QTEST_GUILESS_MAIN(PluginLibraryTest)
#include "tst_plugin_library.moc"
