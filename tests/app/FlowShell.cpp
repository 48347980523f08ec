/*
 * Builds a started coordinator around a model controller confined to a temporary folder, and
 * offers help to open the rosette on some files and to draw a widget into a picture. The
 * constructor goes from the folder and its model files to the controller, then to the coordinator
 * that uses it.
 */
#include "FlowShell.h"

#include "TinyModels.h"
#include "app/FloatingPanel.h"
#include "intelligence/assistant/AssistantEndpoint.h"
#include "ui/rosette/RosaceModel.h"

#include <QDir>
#include <QPainter>
#include <QWidget>

namespace quorvane::test {

namespace {

// A file of the catalogue that only the test's closed port serves.
ModelFile unreachable(const QString& name)
{
    return {name, {QUrl(QStringLiteral("http://127.0.0.1:9/") + name)}, 4096, QString(64, QLatin1Char('0'))};
}

} // namespace

FlowShell::FlowShell(int models)
{
    qputenv("XDG_DATA_HOME", tree.folder("share").toUtf8());
    QDir().mkpath(modelFolder());
    // `models` is a set of bits: embedding | pack is 3 and writes all three files, none leaves the
    // folder empty. The file names match those given to the catalogue entries below.
    if (models & embedding)
        TinyModels::writeEmbedding(modelFolder() + QStringLiteral("/embedding.gguf"));
    if (models & pack) {
        TinyModels::writeLanguage(modelFolder() + QStringLiteral("/language.gguf"));
        TinyModels::writeProjector(modelFolder() + QStringLiteral("/projector.gguf"));
    }
    Intelligence::Settings modelSettings;
    modelSettings.directory = modelFolder();
    modelSettings.embedding = unreachable(QStringLiteral("embedding.gguf"));
    modelSettings.pack = {unreachable(QStringLiteral("language.gguf")),
                          unreachable(QStringLiteral("projector.gguf"))};
    modelSettings.configuration.timeout = std::chrono::seconds(5);
    // Reports 1,099,511,627,776 whatever the real disk has. The cast comes before the shift
    // because 1 << 40 does not fit in an int.
    modelSettings.freeSpace = [](const QString&) { return qint64(1) << 40; };
    modelSettings.client =
        AssistantClient(AssistantEndpoint::connector(tree.path("run")), AssistantClient::Timeout{});
    modelSettings.localizations = [] { return QStringList{QStringLiteral("fr")}; };
    intelligence = std::make_unique<Intelligence>(modelSettings);

    // The backends are passed as plain pointers to this shell's members. The coordinator is
    // declared last and so destroyed first, while they still exist.
    ShellBackends backends;
    backends.announcer = &announcer;
    backends.connectivity = &connectivity;
    backends.settings = &settings;
    backends.journalPath = tree.path("Quorvane/journal.sqlite");
    backends.intelligence = intelligence.get();
    coordinator = std::make_unique<Coordinator>(backends);
    coordinator->start();
}

void FlowShell::show(const QStringList& files)
{
    coordinator->placeRosace(false);
    coordinator->setSelection(files);
    coordinator->setSelectionLabel(QStringLiteral("%1 éléments").arg(files.size()));
    // The scope is taken from the coordinator's label, so that label has to be set first; three
    // files give "3 éléments" in both.
    coordinator->rosace()->setScope(coordinator->selectionLabel());
}

QImage rendered(QWidget* widget)
{
    // A widget of 100 by 50 gives 200 by 100 pixels; the ratio of 2 lets the painter keep working
    // in widget coordinates.
    QImage image(widget->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // A new QImage holds undefined pixels, so it is cleared first. DrawChildren without
    // DrawWindowBackground then leaves clear what the widgets do not paint themselves.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace quorvane::test
