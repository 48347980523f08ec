#include "execution/documents/PDFEngine.h"
#include "execution/images/ImageCodecs.h"
#include "execution/video/MediaEngine.h"
#include "intelligence/extraction/OCREngine.h"
#include "platform/PluginLibrary.h"
#include "platform/TrackerEngine.h"

#include <QDir>
#include <QJsonObject>
#include <QPluginLoader>
#include <QTest>
#include <array>

using namespace quorvane;

namespace {

using Load = bool (*)();

struct Plugin
{
    const char* name;
    const char* iid; // the interface the program asks of it
    Load load;       // through the program's own entry point
};

const std::array plugins{
    Plugin{"quorvane_plugin_poppler", qobject_interface_iid<PDFEngine*>(),
           [] { return PDFEngine::instance() != nullptr; }},
    Plugin{"quorvane_plugin_ocr", qobject_interface_iid<OCREngine*>(),
           [] { return OCREngine::instance() != nullptr; }},
    Plugin{"quorvane_plugin_ffmpeg", qobject_interface_iid<media::MediaEngine*>(),
           [] { return media::MediaEngine::ffmpeg() != nullptr; }},
    Plugin{"quorvane_plugin_imagecodecs", qobject_interface_iid<ImageCodecs*>(),
           [] { return ImageCodecs::loaded() != nullptr; }},
    Plugin{"quorvane_plugin_tracker", qobject_interface_iid<platform::TrackerEngine*>(),
           [] { return platform::TrackerEngine::instance() != nullptr; }},
};

} // namespace

Q_DECLARE_METATYPE(Load)

// Every plug-in the programs open, as built beside the application: it offers the interface the
// program asks for under an id that names this version of the program, so that a plug-in built for
// another version is refused, and it loads.
class PluginsTest : public QObject
{
    Q_OBJECT

private slots:
    void everyPluginIsListed()
    {
        QStringList listed;
        for (const Plugin& plugin : plugins)
            listed.append(QStringLiteral("lib%1.so").arg(QLatin1String(plugin.name)));
        listed.sort();
        QCOMPARE(QDir(QStringLiteral(BUILD_TREE_PLUGINS)).entryList({QStringLiteral("*.so")}, QDir::Files),
                 listed);
    }

    void offersThisVersionsInterface_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("iid");
        QTest::addColumn<Load>("load");
        for (const Plugin& plugin : plugins)
            QTest::newRow(plugin.name)
                << QString::fromLatin1(plugin.name) << QString::fromLatin1(plugin.iid) << plugin.load;
    }

    void offersThisVersionsInterface()
    {
        QFETCH(QString, name);
        QFETCH(QString, iid);
        QFETCH(Load, load);
        QVERIFY2(iid.endsWith(QStringLiteral("/" PROJECT_VERSION)), qPrintable(iid));
        const QString file = QStringLiteral(BUILD_TREE_PLUGINS "/lib%1.so").arg(name);
        QCOMPARE(platform::PluginLibrary::fileOf(name).value_or(QString()), file);
        QCOMPARE(QPluginLoader(file).metaData().value(QStringLiteral("IID")).toString(), iid);
        QVERIFY(load());
    }
};

QTEST_MAIN(PluginsTest)
#include "tst_plugins.moc"
