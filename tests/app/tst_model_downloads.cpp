#include "LoopbackHttpServer.h"
#include "RunShell.h"
#include "TmpfsMount.h"
#include "app/AppMenu.h"
#include "app/Application.h"
#include "app/FloatingPanel.h"
#include "app/ModelDownloads.h"
#include "app/TrayIcon.h"
#include "intelligence/controller/Intelligence.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/preview/ToastView.h"

#include <QCryptographicHash>
#include <QMenu>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

using namespace quorvane;
using namespace quorvane::test;
using Route = LoopbackHttpServer::Route;

namespace {

ModelFile served(LoopbackHttpServer& server, const QString& name, char fill)
{
    const QByteArray body(64 * 1024, fill);
    server.serve("/" + name, Route::serving(body));
    return {name,
            {server.url("/" + name)},
            body.size(),
            QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex())};
}

} // namespace

// The controller's downloads joined to a started coordinator: the statistics hear of each end, the
// end of a pack download shows its toast, and the toast's "Reprendre" starts the download again.
class TestModelDownloads : public QObject
{
    Q_OBJECT

    RunShell shell;
    LoopbackHttpServer server;
    std::shared_ptr<std::optional<qint64>> free = std::make_shared<std::optional<qint64>>();
    std::unique_ptr<Intelligence> intelligence;

    QMap<QString, QString> lastReport() const
    {
        return shell.analytics.parameters.isEmpty() ? QMap<QString, QString>{}
                                                    : shell.analytics.parameters.last();
    }

private slots:
    void init()
    {
        Intelligence::Settings settings;
        settings.directory = shell.tree.path("models");
        settings.embedding = served(server, "embedding.gguf", 'e');
        settings.pack = {served(server, "language.gguf", 'l'), served(server, "projector.gguf", 'p')};
        settings.freeSpace = [free = free](const QString& folder) {
            return free->has_value() ? *free : ModelStore::availableSpace(folder);
        };
        intelligence = std::make_unique<Intelligence>(settings);
        ModelDownloads::connect(*intelligence, *shell.coordinator, &shell.statistics);
    }

    void packDownloadEndsInAToast()
    {
        *free = 1000;
        intelligence->downloadPack();
        QTRY_VERIFY(shell->toastPanel()->isVisible());
        QCOMPARE(shell.shownToast()->content(), ToastContent::packStopped(false));
        QCOMPARE(shell.shownToast()->resumeButton()->text(), QStringLiteral("Réessayer"));
        QCOMPARE(shell.signalNames(), QStringList{"Quorvane.Model.downloaded"});
        QCOMPARE(lastReport(), (QMap<QString, QString>{{"model", "understand"}, {"succeeded", "no"}}));

        // With room again, "Réessayer" downloads the pack, which then says it is ready.
        free->reset();
        emit shell.shownToast()->resumeRequested();
        QCOMPARE(intelligence->packState(), ModelState::downloading(0));
        QTRY_COMPARE(intelligence->packState(), ModelState::installed());
        QTRY_VERIFY(shell->toastPanel()->isVisible());
        QCOMPARE(shell.shownToast()->content(), ToastContent::packReady());
        QCOMPARE(lastReport(), (QMap<QString, QString>{{"model", "understand"}, {"succeeded", "yes"}}));
    }

    // The tray menu's top row follows the pack: a download that the disk could not hold offers to
    // try again, which downloads it; the row shows the progress, and goes once the pack is installed.
    void theMenuResumesThePack()
    {
        intelligence->removePack();
        AppMenu menu({shell.coordinator.get(), intelligence.get()});
        *free = 1000;
        intelligence->downloadPack();
        QTRY_VERIFY(intelligence->packState().is(ModelState::Kind::failed));
        QAction* resume = menu.menu()->actions().first();
        QCOMPARE(resume->text(),
                 QStringLiteral("Réessayer le téléchargement de l'option photos et sons de Quorvane AI"));
        free->reset();
        resume->trigger();
        QCOMPARE(intelligence->packState(), ModelState::downloading(0));
        QAction* progress = menu.menu()->actions().first();
        QVERIFY2(progress->text().startsWith(
                     QStringLiteral("L'option photos et sons de Quorvane AI se télécharge · 0 %")),
                 qPrintable(progress->text()));
        QVERIFY(!progress->isEnabled());
        QTRY_COMPARE(intelligence->packState(), ModelState::installed());
        QCOMPARE(menu.menu()->actions().first()->text().section(QLatin1Char('\t'), 0, 0),
                 QStringLiteral("Ranger le dossier au premier plan"));
    }

    void modelDownloadIsCounted()
    {
        shell->toastPanel()->hide();
        const qsizetype before = shell.signalNames().size();
        intelligence->downloadModel();
        QTRY_COMPARE(intelligence->modelState(), ModelState::installed());
        QTRY_COMPARE(shell.signalNames().size(), before + 1);
        QCOMPARE(lastReport(), (QMap<QString, QString>{{"model", "embedding"}, {"succeeded", "yes"}}));
        QVERIFY(!shell->toastPanel()->isVisible());
    }

    // A quit in the middle of the model's download leaves its first bytes on the disk: after the
    // restart the tray offers to resume the download, which goes on from them.
    void theMenuResumesAModelLeftHalfWay()
    {
        const ModelFile model = intelligence->settings().embedding;
        const QString folder = *intelligence->settings().directory;
        QFile::remove(folder + QLatin1Char('/') + model.name);
        QFile partial(folder + QLatin1Char('/') + model.name + QLatin1Char('.') + model.sha256.left(8) +
                      QStringLiteral(".partial"));
        QVERIFY(partial.open(QIODevice::WriteOnly));
        QVERIFY(partial.write(QByteArray(model.size / 2, 'e')) == model.size / 2);
        partial.close();
        intelligence = std::make_unique<Intelligence>(intelligence->settings());
        QCOMPARE(intelligence->modelState(), ModelState::missing());

        AppMenu menu({shell.coordinator.get(), intelligence.get()});
        QAction* resume = nullptr;
        for (QAction* action : menu.menu()->actions())
            if (action->text() == QStringLiteral("Reprendre le téléchargement du modèle de Quorvane AI…"))
                resume = action;
        QVERIFY(resume);
        const qsizetype asked = server.requests().size();
        resume->trigger();
        QTRY_COMPARE(intelligence->modelState(), ModelState::installed());
        QCOMPARE(server.requests().mid(asked).first().range, QByteArray("bytes=32768-"));
    }

    // Downloads that reach no server: the tray and the pack's toast offer to try again when nothing
    // was received, and to resume only when bytes of the files stay from an earlier download.
    void theWordsSayWhetherADownloadResumes_data()
    {
        QTest::addColumn<bool>("partReceived");
        QTest::newRow("nothing received") << false;
        QTest::newRow("part received") << true;
    }
    void theWordsSayWhetherADownloadResumes()
    {
        QFETCH(bool, partReceived);
        shell->toastPanel()->hide();
        Intelligence::Settings settings = intelligence->settings();
        settings.directory = shell.tree.path(partReceived ? "part" : "nothing");
        for (ModelFile* file : {&settings.embedding, &settings.pack[0], &settings.pack[1]})
            file->sources = {LoopbackHttpServer::refusedUrl()};
        if (partReceived) {
            QVERIFY(QDir().mkpath(*settings.directory));
            for (const ModelFile& file : {settings.embedding, settings.pack[0]}) {
                QFile partial(*settings.directory + QLatin1Char('/') + file.name + QLatin1Char('.') +
                              file.sha256.left(8) + QStringLiteral(".partial"));
                QVERIFY(partial.open(QIODevice::WriteOnly));
                QVERIFY(partial.write(QByteArray(file.size / 2, 'x')) == file.size / 2);
            }
        }
        intelligence = std::make_unique<Intelligence>(settings);
        ModelDownloads::connect(*intelligence, *shell.coordinator, &shell.statistics);
        AppMenu menu({shell.coordinator.get(), intelligence.get()});
        intelligence->downloadModel();
        intelligence->downloadPack();
        QTRY_VERIFY(intelligence->modelState().is(ModelState::Kind::failed) &&
                    intelligence->packState().is(ModelState::Kind::failed));

        const auto rows = [&menu] {
            QStringList texts;
            for (const QAction* action : menu.menu()->actions())
                texts.append(action->text());
            return texts;
        };
        const QStringList expected =
            partReceived
                ? QStringList{QStringLiteral("Reprendre le téléchargement de l'option photos et sons de "
                                             "Quorvane AI"),
                              QStringLiteral("Reprendre le téléchargement du modèle de Quorvane AI…"),
                              QStringLiteral("Pas de connexion au serveur. Le téléchargement reprendra où il "
                                             "en était.")}
                : QStringList{QStringLiteral("Réessayer le téléchargement de l'option photos et sons de "
                                             "Quorvane AI"),
                              QStringLiteral("Réessayer le téléchargement du modèle de Quorvane AI…"),
                              QStringLiteral("Pas de connexion au serveur. Vérifie ta connexion, puis "
                                             "réessaie.")};
        for (const QString& row : expected)
            QTRY_VERIFY2(rows().contains(row), qPrintable(row + QLatin1Char('\n') + rows().join('\n')));
        QVERIFY2(!rows().join('\n').contains(
                     partReceived ? QStringLiteral("Réessa") : QStringLiteral("repren"), Qt::CaseInsensitive),
                 qPrintable(rows().join('\n')));

        QTRY_VERIFY(shell->toastPanel()->isVisible());
        QCOMPARE(shell.shownToast()->resumeButton()->text(),
                 partReceived ? QStringLiteral("Reprendre") : QStringLiteral("Réessayer"));
    }

    // A disk that fills during a download keeps the bytes written before: the tray, the sentence
    // under its row and the pack's toast offer to resume, and once there is room again the download
    // goes on from those bytes.
    void aDiskThatFillsKeepsWhatWasWritten_data()
    {
        QTest::addColumn<bool>("pack");
        QTest::newRow("the model") << false;
        QTest::newRow("the pack") << true;
    }
    void aDiskThatFillsKeepsWhatWasWritten()
    {
        QFETCH(bool, pack);
        shell->toastPanel()->hide();
        test::TmpfsMount volume(QStringLiteral("512k"));
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.failure()));
        // The volume's own free space, from the start to the end.
        free->reset();
        Intelligence::Settings settings = intelligence->settings();
        settings.directory = volume.path(QStringLiteral("models"));
        ModelFile& file = pack ? settings.pack[0] : settings.embedding;
        // The first 16 KiB come, then the transfer waits while the disk fills.
        constexpr qint64 first = 16 * 1024;
        LoopbackHttpServer holding;
        Route held = Route::serving(QByteArray(file.size, pack ? 'l' : 'e'));
        held.holdAfter = first;
        holding.serve(QStringLiteral("/held"), held);
        file.sources = {holding.url(QStringLiteral("/held"))};
        intelligence = std::make_unique<Intelligence>(settings);
        ModelDownloads::connect(*intelligence, *shell.coordinator, &shell.statistics);
        AppMenu menu({shell.coordinator.get(), intelligence.get()});
        const auto state = [&] { return pack ? intelligence->packState() : intelligence->modelState(); };
        pack ? intelligence->downloadPack() : intelligence->downloadModel();

        const QString partial = *settings.directory + QLatin1Char('/') + file.name + QLatin1Char('.') +
                                file.sha256.left(8) + QStringLiteral(".partial");
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(partial).size(), first, 20000);
        const QByteArray filler = QFile::encodeName(volume.path(QStringLiteral("filler")));
        {
            const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            const QByteArray block(4096, 'f');
            while (::write(fd, block.constData(), size_t(block.size())) == block.size()) {
            }
            ::close(fd);
        }
        holding.release();
        QTRY_VERIFY_WITH_TIMEOUT(state().is(ModelState::Kind::failed), 20000);
        QCOMPARE(state().problem.kind, ModelState::Problem::Kind::diskFull);
        const qint64 kept = QFileInfo(partial).size();
        QVERIFY2(kept >= first && kept < file.size, qPrintable(QString::number(kept)));

        QStringList rows;
        for (const QAction* action : menu.menu()->actions())
            rows.append(action->text());
        const QString resume =
            pack ? QStringLiteral("Reprendre le téléchargement de l'option photos et sons de Quorvane AI")
                 : QStringLiteral("Reprendre le téléchargement du modèle de Quorvane AI…");
        QVERIFY2(rows.contains(resume), qPrintable(rows.join('\n')));
        QVERIFY2(!rows.join('\n').contains(QStringLiteral("Réessa")), qPrintable(rows.join('\n')));
        QVERIFY2(
            rows.contains(QStringLiteral("Il manque 1 Mo sur ton disque. Libère de la place, puis reprends "
                                         "le téléchargement où il en était.")),
            qPrintable(rows.join('\n')));
        if (pack) {
            QTRY_VERIFY(shell->toastPanel()->isVisible());
            QCOMPARE(shell.shownToast()->resumeButton()->text(), QStringLiteral("Reprendre"));
        }

        // Room again: the download asks for the rest of the file only.
        QVERIFY(QFile::remove(QFile::decodeName(filler)));
        for (QAction* action : menu.menu()->actions())
            if (action->text() == resume)
                action->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(state().is(ModelState::Kind::installed), 20000);
        const QList<LoopbackHttpServer::Request> requests = holding.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.last().range, "bytes=" + QByteArray::number(kept) + '-');
        intelligence.reset();
    }

    // The tray's ring follows the pack by whole percents, at most four times a second: the start of
    // a download shows at once, a burst of progress once, with its latest value.
    void theTrayIconFollowsThePackSparingly()
    {
        Application application(*shell.coordinator, [] {});
        TrayIcon tray(application, shell.coordinator.get(), intelligence.get());
        const int atStart = tray.iconUpdates();
        intelligence->setPackState(ModelState::downloading(0.1));
        QCOMPARE(tray.iconUpdates(), atStart + 1);
        for (int step = 1; step <= 210; ++step)
            intelligence->setPackState(ModelState::downloading(0.1 + step * 0.0005));
        QCOMPARE(tray.iconUpdates(), atStart + 1);
        QTRY_COMPARE(tray.iconUpdates(), atStart + 2);
        QTest::qWait(400);
        QCOMPARE(tray.iconUpdates(), atStart + 2);
        // Within the same percent, nothing is painted.
        intelligence->setPackState(ModelState::downloading(0.2075));
        QTest::qWait(400);
        QCOMPARE(tray.iconUpdates(), atStart + 2);
        intelligence->setPackState(ModelState::installed());
        QCOMPARE(tray.iconUpdates(), atStart + 3);
    }

    void cleanup() { intelligence.reset(); }
};

QTEST_MAIN(TestModelDownloads)
#include "tst_model_downloads.moc"
