#include "FakeAppearance.h"
#include "FlowShell.h"
#include "ImageFiles.h"
#include "app/FloatingPanel.h"
#include "app/rename/RenameFlow.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/rosette/RosaceModel.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::test;
using Work = RosaceModel::Work;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The notes of the preview's rows, by file.
QHash<Path, std::optional<RowNote>> rowNotes(const PlanPreviewModel& preview)
{
    QHash<Path, std::optional<RowNote>> notes;
    for (const PlanPreviewContent::Row& row : preview.rows())
        notes.insert(row.file, row.note);
    return notes;
}

QStringList uncheckedFiles(const PlanPreviewModel& preview)
{
    QStringList files;
    for (qint64 id : preview.unchecked())
        files.append(preview.rows().value(id).file);
    return files;
}

// A picture ImageMagick drew, or, without ImageMagick, one Qt wrote.
QString picture(TempTree& tree, const QString& relative)
{
    const QString path = tree.path(relative);
    if (!imageMagickConvert(
             {QStringLiteral("-size"), QStringLiteral("32x32"), QStringLiteral("gradient:red-blue"), path})
             .isEmpty())
        tree.file(relative, encodedImage(quadrants(32, 32), "png"));
    return path;
}

} // namespace

// Renaming by content through the coordinator's entry points, with the real assistant service and
// the tiny models on real files.
class TestRenameFlow : public QObject
{
    Q_OBJECT
    FakeAppearance m_appearance;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("QUORVANE_ASSISTANT_THREADS", "1");
        qputenv("QUORVANE_ASSISTANT_IDLE_SECONDS", "2");
        platform::Appearance::install(&m_appearance);
    }
    void cleanupTestCase() { platform::Appearance::install(nullptr); }

    // With the pack, a text and a picture are named one after the other while the status line
    // counts them; the preview checks the files whose names say nothing and proposes the other
    // unchecked; picking the petal again while it reads starts nothing more, and after the preview
    // closed shows it at once; the run renames the checked files on disk.
    void namesTextAndPictureWithThePack()
    {
        FlowShell shell(FlowShell::pack);
        shell.tree.folder("Bureau");
        const QString scan =
            shell.tree.file("Bureau/scan 001.txt", "Facture d'électricité de janvier, 84 euros.");
        const QString minutes = shell.tree.file("Bureau/compte rendu conseil.txt",
                                                "Compte rendu de la réunion du conseil municipal.");
        const QString photo = picture(shell.tree, QStringLiteral("Bureau/IMG_0042.png"));
        const QStringList files{scan, minutes, photo};
        shell.show(files);

        QList<Work> works;
        QObject::connect(&shell.rosace(), &RosaceModel::workChanged, &shell.rosace(), [&] {
            if (shell.rosace().work())
                works.append(*shell.rosace().work());
        });
        QSignalSpy previews(shell.coordinator.get(), &Coordinator::previewChanged);
        shell->renameByContent();
        QCOMPARE(shell.rosace().work(), std::optional<Work>(Work::reading(0, 3)));
        QCOMPARE(shell.rosace().scope(), Wording::readingContent(0, 3));
        QVERIFY(shell->isRenamePending() && shell->renameAnalysis());
        const Task reading = *shell->renameAnalysis();
        shell->renameByContent();
        QCOMPARE(shell->renameAnalysis(), std::optional<Task>(reading));

        QTRY_VERIFY_WITH_TIMEOUT(shell->preview(), 120000);
        QCOMPARE(previews.count(), 1);
        QCOMPARE(works, (QList<Work>{Work::reading(0, 3), Work::reading(1, 3), Work::reading(2, 3),
                                     Work::reading(3, 3)}));
        QVERIFY(!shell->renameAnalysis());
        QCOMPARE(shell->renameNames()->keys().size(), 3);
        QCOMPARE(shell.rosace().scope(), shell->selectionLabel());
        QVERIFY(!shell->rosacePanel()->isVisible());

        PlanPreviewModel& preview = *shell->preview();
        QCOMPARE(preview.content().title, QStringLiteral("Renommer"));
        QVERIFY(!preview.content().canChangeDestination);
        QCOMPARE(preview.operationCount(), 3);
        const RowNote fromText{std::nullopt, RenameFlow::fromText()};
        const RowNote toCheck{Confidence::toCheck, RenameFlow::nameMaySayIt()};
        QCOMPARE(rowNotes(preview), (QHash<Path, std::optional<RowNote>>{
                                        {scan, fromText}, {minutes, toCheck}, {photo, fromText}}));
        QCOMPARE(uncheckedFiles(preview), QStringList{minutes});
        QVERIFY(!preview.packOffer()); // the pack is there

        // Closed and picked again: the names kept, no reading.
        shell->closePreview();
        QVERIFY(shell->rosacePanel()->isVisible());
        shell->renameByContent();
        QVERIFY(shell->preview() && !shell->renameAnalysis());
        QCOMPARE(uncheckedFiles(*shell->preview()), QStringList{minutes});

        QList<Path> renamed;
        for (const FileOperation& operation : shell->preview()->checkedPlan().operations)
            renamed.append(operation.destination);
        shell->startRun();
        QTRY_VERIFY_WITH_TIMEOUT(!shell->run(), 20000);
        QVERIFY(QFile::exists(minutes));
        QVERIFY(!QFile::exists(scan) && !QFile::exists(photo));
        QCOMPARE(renamed.size(), 2);
        for (const Path& path : renamed)
            QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY(renamed[0].endsWith(".txt") && renamed[1].endsWith(".png"));
    }

    // A new selection while the files are read: the former reading publishes nothing, and the new
    // one names only its own files, behind a waiting notice once the rosette closed.
    void aNewSelectionDropsTheFormerReading()
    {
        FlowShell shell(FlowShell::pack);
        const QString first =
            shell.tree.file("Bureau/scan 1.txt", "Lettre de résiliation du bail de la rue Haute.");
        const QString second = shell.tree.file("Bureau/scan 2.txt", "Relevé de compte du mois de mars.");
        shell.show({first});
        shell->renameByContent();
        const Task former = *shell->renameAnalysis();
        shell.show({second});
        QVERIFY(former.isCancelled() && !shell->renameAnalysis() && !shell->isRenamePending());
        shell->renameByContent();
        // The rosette closed under the reading: a waiting notice until the preview opens.
        shell->closePanels(true);
        QVERIFY(shell->isWaitingInBackground() && shell->toastPanel()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(shell->preview(), 60000);
        QVERIFY(!shell->isWaitingInBackground() && !shell->toastPanel()->isVisible());
        QCOMPARE(shell->renameNames()->keys(), QList<Path>{second});
        QCOMPARE(shell->preview()->rows().size(), 1);
        QCOMPARE(shell->preview()->rows().begin()->file, second);
    }

    // Without the pack nothing can name files: the rosette says the pack is needed and offers it,
    // or says it is on its way; no reading starts.
    void nothingCanName_data()
    {
        QTest::addColumn<ModelState>("pack");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("offered");
        QTest::newRow("missing") << ModelState::missing() << RenameFlow::needsPack() << true;
        QTest::newRow("failed") << ModelState::failed(ModelState::Problem::interrupted(true))
                                << RenameFlow::needsPack() << true;
        QTest::newRow("downloading") << ModelState::downloading(0.4) << RenameFlow::packDownloading()
                                     << false;
    }
    void nothingCanName()
    {
        QFETCH(ModelState, pack);
        QFETCH(QString, scope);
        QFETCH(bool, offered);
        FlowShell shell(FlowShell::none);
        shell.intelligence->setPackState(pack);
        shell.show({shell.tree.file("Bureau/scan.txt", "Facture de janvier")});
        shell->renameByContent();
        QCOMPARE(shell.rosace().scope(), scope);
        QVERIFY(!shell->renameAnalysis() && !shell->preview());
        QVERIFY(!shell.rosace().work());
        if (!offered) {
            QCOMPARE(shell.rosace().scopeAction(), std::nullopt);
            return;
        }
        const QString label =
            QStringLiteral("Télécharger l'option (%1)").arg(Wording::gigabytes(Intelligence::packSize()));
        QCOMPARE(shell.rosace().scopeAction(), std::optional(RosaceModel::ScopeAction{label, false}));
        shell.rosace().triggerScopeAction();
        QVERIFY(!shell->rosacePanel()->isVisible());
        QCOMPARE(shell.intelligence->packState(), ModelState::downloading(0));
    }

    // The offer of the pack after a preview: only while the pack is missing or failed, not within
    // 30 days of a dismissal (a date to come counts as recent), and only for photos and sounds
    // among the files left without a name.
    void packOffer_data()
    {
        QTest::addColumn<ModelState>("pack");
        QTest::addColumn<std::optional<int>>("dismissedDaysAgo");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<std::optional<QString>>("offer");
        const QStringList photos{"IMG_1.jpg", "IMG_2.jpeg", "IMG_3.heic"};
        const std::optional<int> never;
        const auto offer = [](qint64 photos, qint64 sounds) {
            return std::optional(Wording::packOffer(photos, sounds));
        };
        const std::optional<QString> none;
        QTest::newRow("three photos, pack missing")
            << ModelState::missing() << never << photos << offer(3, 0);
        QTest::newRow("pack failed") << ModelState::failed(ModelState::Problem::diskFull(5)) << never
                                     << photos << offer(3, 0);
        QTest::newRow("pack downloading") << ModelState::downloading(0.5) << never << photos << none;
        QTest::newRow("pack verifying") << ModelState::verifying() << never << photos << none;
        QTest::newRow("pack installed") << ModelState::installed() << never << photos << none;
        QTest::newRow("dismissed 29 days ago")
            << ModelState::missing() << std::optional(29) << photos << none;
        QTest::newRow("dismissed 31 days ago")
            << ModelState::missing() << std::optional(31) << photos << offer(3, 0);
        QTest::newRow("dismissed tomorrow") << ModelState::missing() << std::optional(-1) << photos << none;
        QTest::newRow("a song and a film")
            << ModelState::missing() << never << QStringList{"chanson.mp3", "film.mp4"} << offer(0, 2);
        QTest::newRow("a photo, a sound, a text")
            << ModelState::missing() << never << QStringList{"IMG_1.jpg", "memo.ogg", "notes.txt"}
            << offer(1, 1);
        QTest::newRow("texts and unknown types")
            << ModelState::missing() << never << QStringList{"notes.txt", "donnees.qzx", "sans-extension"}
            << none;
    }
    void packOffer()
    {
        QFETCH(ModelState, pack);
        QFETCH(std::optional<int>, dismissedDaysAgo);
        QFETCH(QStringList, names);
        QFETCH(std::optional<QString>, offer);
        FlowShell shell(FlowShell::none);
        shell.intelligence->setPackState(pack);
        if (dismissedDaysAgo)
            shell.settings.setValue(RenameFlow::dismissedKey,
                                    QDateTime::currentDateTimeUtc().addDays(-*dismissedDaysAgo));
        QStringList files;
        for (const QString& name : names)
            files.append(shell.tree.file("Bureau/" + name, "sans texte"));
        shell.show(files);
        // No name came back for any of them.
        shell->showRenamePreview({});
        QVERIFY(shell->preview());
        QCOMPARE(shell->preview()->operationCount(), 0);
        QCOMPARE(shell->preview()->content().empty.title, QStringLiteral("Aucun nom trouvé."));
        const std::optional<PackOffer> expected =
            offer ? std::optional(PackOffer{*offer, Intelligence::packSize()}) : std::nullopt;
        QCOMPARE(shell->preview()->packOffer(), expected);
    }

    // "Plus tard" keeps the offer away for 30 days; "Télécharger" downloads the pack.
    void answeringTheOffer()
    {
        FlowShell shell(FlowShell::none);
        const QStringList files{shell.tree.file("Bureau/IMG_1.jpg"), shell.tree.file("Bureau/IMG_2.jpg")};
        shell.show(files);
        shell->showRenamePreview({});
        QVERIFY(shell->preview()->packOffer());
        shell->preview()->answerPackOffer(false);
        const QDateTime dismissed = shell.settings.value(RenameFlow::dismissedKey).toDateTime();
        QVERIFY(qAbs(dismissed.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        shell->closePreview();
        shell->showRenamePreview({});
        QVERIFY(!shell->preview()->packOffer());

        shell.settings.setValue(RenameFlow::dismissedKey, QDateTime::currentDateTimeUtc().addDays(-31));
        shell->closePreview();
        shell->showRenamePreview({});
        QVERIFY(shell->preview()->packOffer());
        shell->preview()->answerPackOffer(true);
        QCOMPARE(shell.intelligence->packState(), ModelState::downloading(0));
    }

    // The preview of names found, with both notes, a row to check and the pack's offer for the
    // photos left unnamed, in light and dark.
    void renderedPreview()
    {
        FlowShell shell(FlowShell::none);
        const QStringList files{
            shell.tree.file("Bureau/Capture d'écran 2024-03-02 à 10.14.22.png"),
            shell.tree.file("Bureau/scan 003.pdf"),
            shell.tree.file("Bureau/budget vacances.xlsx"),
            shell.tree.file("Bureau/IMG_2041.jpg"),
            shell.tree.file("Bureau/IMG_2042.jpg"),
        };
        shell.show(files);
        for (platform::ColorScheme scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
            m_appearance.setScheme(scheme);
            shell->closePreview();
            shell->showRenamePreview({{files[0], "Facture électricité janvier"},
                                      {files[1], "Bail appartement rue Haute"},
                                      {files[2], "Budget vacances Bretagne 2024"}});
            QVERIFY(shell->preview()->packOffer());
            // The row to check, focused, shows its note.
            for (const PlanPreviewContent::Row& row : shell->preview()->rows())
                if (row.file == files[2])
                    shell->preview()->setFocus(PlanPreviewItem::row(row.id));
            QCoreApplication::processEvents();
            shell->previewPanel()->fitToContent();
            const QString name = scheme == platform::ColorScheme::light ? "light" : "dark";
            QVERIFY(rendered(shell->previewPanel())
                        .save(QDir(testOutputFolder()).filePath("rename-preview-" + name + ".png")));
        }
    }
};

QTEST_MAIN(TestRenameFlow)
#include "tst_rename_flow.moc"
