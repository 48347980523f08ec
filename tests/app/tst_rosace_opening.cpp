#include "CoordinatorShell.h"
#include "FakeFileManagerSelection.h"
#include "FakeFileManagerWindows.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/FloatingPanel.h"
#include "app/PendingFileManagerSelection.h"
#include "app/RosaceOpening.h"
#include "core/SelectionLink.h"
#include "platform/ActiveWindowWatcher.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/ToastContent.h"
#include "ui/preview/ToastView.h"
#include "ui/rosette/RosaceModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvane;
using namespace quorvane::test;
using namespace std::chrono_literals;
using Failure = platform::FileManagerSelection::Failure;
using Reading = platform::FileManagerSelection::Reading;
using platform::InstanceRequest;

Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(RosaceOpening::Place)

namespace {

// A shell whose file manager and active window are faked, over a home folder with files to tidy.
struct OpeningShell
{
    FakeFileManagerSelection selection;
    FakeFileManagerWindows windows;
    platform::ActiveWindowWatcher activeWindows;
    CoordinatorShell shell;

    explicit OpeningShell(std::optional<QString> journalPath = std::nullopt)
        : shell(journalPath, [this](ShellBackends& backends) {
            backends.fileManagerSelection = &selection;
            backends.fileManagerWindows = &windows;
            backends.activeWindows = &activeWindows;
        })
    {
        shell.tree.file("Téléchargements/facture.pdf");
        shell.tree.file("Téléchargements/photo.jpg");
        shell.tree.file("Téléchargements/.cache");
        shell.tree.folder("Vide");
        shell->start();
    }
    Coordinator* operator->() { return shell.coordinator.get(); }
    QString path(const QString& relative) const { return shell.tree.path(relative); }
    RosaceModel& rosace() { return *shell->rosace(); }
    int enabledPetals()
    {
        int count = 0;
        for (const RosacePetal& petal : rosace().petals())
            count += petal.isEnabled;
        return count;
    }
    // The number of petals the layout can offer.
    int availablePetals()
    {
        int count = 0;
        for (const PetalItem& item : shell->layout().items)
            count += shell->layout().isAvailable(item);
        return count;
    }
    const ToastView* toast()
    {
        return shell->toastPanel()->isVisible()
                   ? qobject_cast<const ToastView*>(shell->toastPanel()->content())
                   : nullptr;
    }
};

} // namespace

class TestRosaceOpening : public QObject
{
    Q_OBJECT
private slots:
    void toggleReadsTheFileManagersFolder()
    {
        OpeningShell shell;
        shell->toggleRosace();
        QVERIFY(shell->rosacePanel()->isVisible());
        QTRY_COMPARE(shell.selection.pendingCount(), 1); // the read waits for the next turn
        QCOMPARE(shell.rosace().scope(), QString("Lecture du dossier du gestionnaire de fichiers…"));
        QVERIFY(shell->selectionRead());
        QCOMPARE(shell.enabledPetals(), 0);

        shell.selection.answer(Reading{{}, shell.path("Téléchargements")});
        QVERIFY(!shell->selectionRead());
        QCOMPARE(shell->selection(), QStringList({shell.path("Téléchargements/facture.pdf"),
                                                  shell.path("Téléchargements/photo.jpg")}));
        const QString label = "Dossier Téléchargements, " + Wording::items(2);
        QCOMPARE(shell.rosace().scope(), label);
        QCOMPARE(shell->selectionLabel(), label);
        // The petals the layout offers, less those the analysis already greyed.
        QVERIFY(shell.enabledPetals() > 0);
        QVERIFY(shell.enabledPetals() <= shell.availablePetals());
        QVERIFY(shell->analysis()); // every petal is being planned

        // The key again closes it.
        shell->toggleRosace();
        QVERIFY(!shell->rosacePanel()->isVisible());
    }

    void failedReadings_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("offersAFolder");
        QTest::newRow("unavailable") << Failure::unavailable
                                     << "Choisis « Ranger avec Quorvane » dans le gestionnaire de fichiers"
                                     << true;
        QTest::newRow("timed out") << Failure::timedOut
                                   << "Le gestionnaire de fichiers n'a pas répondu à temps" << false;
        QTest::newRow("other") << Failure::other
                               << "Le dossier du gestionnaire de fichiers n'a pas pu être lu" << false;
    }
    void failedReadings()
    {
        QFETCH(Failure, failure);
        QFETCH(QString, scope);
        QFETCH(bool, offersAFolder);
        OpeningShell shell;
        shell->toggleRosace();
        QTRY_COMPARE(shell.selection.pendingCount(), 1);
        shell.selection.answer(failure);
        QCOMPARE(shell.rosace().scope(), scope);
        QCOMPARE(shell.enabledPetals(), 0);
        QVERIFY(shell->selection().isEmpty());
        QCOMPARE(shell.rosace().scopeAction().has_value(), offersAFolder);
        if (!offersAFolder)
            return;
        QCOMPARE(shell.rosace().scopeAction()->label, QString("Choisir un dossier…"));
        QVERIFY(!shell.rosace().scopeAction()->isProminent);

        // The button closes the rosette and asks for a folder; cancelling the picker does nothing.
        bool sawPicker = false;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
            sawPicker = true;
            QApplication::activeModalWidget()->close();
        });
        shell.rosace().triggerScopeAction();
        QVERIFY(sawPicker);
        QVERIFY(!shell->rosacePanel()->isVisible());
        QVERIFY(shell.windows.shown.isEmpty());
    }

    void aNewerOpeningDropsTheOlderRead()
    {
        OpeningShell shell;
        shell->toggleRosace();
        QTRY_COMPARE(shell.selection.pendingCount(), 1);
        shell->toggleRosace(); // closed while reading
        shell->toggleRosace();
        QTRY_COMPARE(shell.selection.pendingCount(), 2);
        shell.selection.answer(Reading{{}, shell.path("Téléchargements")});
        QVERIFY(shell->selection().isEmpty());
        QCOMPARE(shell.rosace().scope(), QString("Lecture du dossier du gestionnaire de fichiers…"));
        shell.selection.answer(Reading{{}, shell.path("Vide")});
        QCOMPARE(shell.rosace().scope(), QString("Le dossier Vide est vide"));
        QCOMPARE(shell.enabledPetals(), 0);
    }

    void showingASelection_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("folder"); // relative to the tree; empty: none
        QTest::addColumn<QString>("scope");
        QTest::addColumn<int>("selected");
        QTest::newRow("files") << QStringList{"Téléchargements/facture.pdf"} << ""
                               << Wording::selectedItems(1) << 1;
        QTest::newRow("files before folder")
            << QStringList{"Téléchargements/facture.pdf", "Téléchargements/photo.jpg"} << "Vide"
            << Wording::selectedItems(2) << 2;
        QTest::newRow("nothing") << QStringList{} << ""
                                 << "Sélectionne des fichiers dans le gestionnaire de fichiers" << 0;
        QTest::newRow("empty folder") << QStringList{} << "Vide"
                                      << "Le dossier Vide est vide" << 0;
    }
    void showingASelection()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, folder);
        QFETCH(QString, scope);
        QFETCH(int, selected);
        OpeningShell shell;
        shell->placeRosace(false);
        Reading reading;
        for (const QString& file : files)
            reading.files << shell.path(file);
        if (!folder.isEmpty())
            reading.folder = shell.path(folder);
        shell->showSelection(reading);
        QCOMPARE(shell.rosace().scope(), scope);
        QCOMPARE(shell->selection().size(), selected);
        QCOMPARE(shell.enabledPetals() > 0, selected > 0);
    }

    void withoutTheJournalNothingIsPlanned()
    {
        CoordinatorShell probe;
        OpeningShell shell(probe.tree.file("pas-un-historique.sqlite", "ceci n'est pas une base"));
        QVERIFY(!shell->executor());
        shell->placeRosace(false);
        shell->showSelection(Reading{{shell.path("Téléchargements/facture.pdf"),
                                      shell.path("Téléchargements/photo.jpg"), shell.path("Vide")},
                                     std::nullopt});
        QCOMPARE(shell.rosace().scope(),
                 QString("L'Historique n'a pas pu s'ouvrir : rien ne sera rangé. Quitte "
                         "Quorvane, puis relance-la."));
        QCOMPARE(shell.enabledPetals(), 0);
        QVERIFY(!shell->analysis());
    }

    void busy()
    {
        OpeningShell shell;
        shell->setRun(Task());
        shell->toggleRosace();
        QVERIFY(!shell->rosacePanel()->isVisible());
        QVERIFY(shell.toast());
        QCOMPARE(shell.toast()->content(), ToastContent::busy(false));
        QVERIFY(!shell->openRosace(shell.path("Vide"), QPoint(100, 100), RosaceSource::onboarding));
        shell->setRun(std::nullopt);
        QVERIFY(shell->openRosace(shell.path("Vide"), QPoint(100, 100), RosaceSource::onboarding));
        // Not over a rosette already on screen.
        QVERIFY(
            !shell->openRosace(shell.path("Téléchargements"), QPoint(100, 100), RosaceSource::onboarding));
        QCOMPARE(shell.rosace().scope(), QString("Le dossier Vide est vide"));
    }

    void aFolderFromTheTrayWaitsForTheFileManager()
    {
        OpeningShell shell;
        shell->openRosace(shell.path("Téléchargements"));
        QCOMPARE(shell.windows.shown, QStringList{shell.path("Téléchargements")});
        shell.shell.clock.advance(999ms);
        QVERIFY(!shell->rosacePanel()->isVisible());
        shell.windows.activate(false); // another window: still waiting
        QVERIFY(!shell->rosacePanel()->isVisible());
        shell.windows.activate(true);
        QVERIFY(shell->rosacePanel()->isVisible());
        QCOMPARE(shell->selection().size(), 2);
        const QPoint offCentre = shell->rosacePanel()->geometry().center() -
                                 QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY(offCentre.manhattanLength() <= 2);
        // The second that passes later does not open it again.
        shell->toggleRosace();
        shell.shell.clock.advance(1s);
        QVERIFY(!shell->rosacePanel()->isVisible());

        // Never in front: after a second. With the rosette on screen: nothing.
        shell.windows.activate(false);
        shell->openRosace(shell.path("Vide"));
        shell.shell.clock.advance(1s);
        QCOMPARE(shell.rosace().scope(), QString("Le dossier Vide est vide"));
        shell->openRosace(shell.path("Téléchargements"));
        QCOMPARE(shell.windows.shown.size(), 2);

        // A window of the file manager already in front is not the one it opens for the folder,
        // which takes the keyboard as it comes: the rosette waits for that one.
        shell->toggleRosace();
        shell.windows.activate(true, false);
        shell->openRosace(shell.path("Téléchargements"));
        QTest::qWait(1);
        QVERIFY(!shell->rosacePanel()->isVisible());
        shell.windows.activate(true);
        QVERIFY(shell->rosacePanel()->isVisible());
    }

    // The window the file manager opens for the folder may come after the rosette (one started for
    // it takes a while): it takes the keyboard as it first comes, which is no loss, whether Qt or
    // the desktop says so first: the rosette stays and asks for the keyboard back, and the result
    // toast's Ctrl+Z stays. The same window taking the keyboard again (a click in it) is a loss.
    void theFileManagersWindowComingLate_data()
    {
        QTest::addColumn<bool>("qtFirst");
        QTest::newRow("Qt first") << true;
        QTest::newRow("the desktop first") << false;
    }
    void theFileManagersWindowComingLate()
    {
        QFETCH(bool, qtFirst);
        OpeningShell shell;
        shell->showToast(ToastContent::tidied(2, 0), true);
        QVERIFY(shell.shell.keys.isHeld(platform::TemporaryKeys::Key::undo));
        shell->openRosace(shell.path("Téléchargements"));
        shell.shell.clock.advance(1s);
        QVERIFY(shell->rosacePanel()->isVisible());
        QTRY_VERIFY(shell->rosacePanel()->isActiveWindow());

        shell.windows.activate(true);
        for (bool qt : {qtFirst, !qtFirst}) {
            if (qt)
                emit shell->rosacePanel()->resignedKey();
            else
                emit shell.activeWindows.otherApplicationActivated(false);
            QVERIFY(shell->rosacePanel()->isVisible());
        }
        QVERIFY(shell->rosacePanel()->awaitsKeyboard());
        QVERIFY(shell.shell.keys.isHeld(platform::TemporaryKeys::Key::undo));

        QTRY_VERIFY(!shell->rosacePanel()->awaitsKeyboard());
        shell.windows.activate(true, false);
        emit shell.activeWindows.otherApplicationActivated(false);
        emit shell->rosacePanel()->resignedKey();
        QVERIFY(!shell->rosacePanel()->isVisible());
        QVERIFY(!shell.shell.keys.isHeld(platform::TemporaryKeys::Key::undo));
    }

    // The file manager's window that comes within the second opens the rosette, and the desktop's
    // news that it is another application's window is about that window: the result toast's Ctrl+Z
    // stays. Another application's window after it takes Ctrl+Z away.
    void theFileManagersWindowComingFirst()
    {
        OpeningShell shell;
        shell->showToast(ToastContent::tidied(2, 0), true);
        shell->openRosace(shell.path("Téléchargements"));
        shell.windows.activate(true);
        QVERIFY(shell->rosacePanel()->isVisible());
        emit shell.activeWindows.otherApplicationActivated(false);
        QVERIFY(shell->rosacePanel()->isVisible());
        QVERIFY(shell.shell.keys.isHeld(platform::TemporaryKeys::Key::undo));

        shell.windows.activate(false);
        emit shell.activeWindows.otherApplicationActivated(false);
        QVERIFY(!shell.shell.keys.isHeld(platform::TemporaryKeys::Key::undo));
    }

    // Qt may tell that the rosette lost the keyboard before the desktop names the window that took
    // it (a window manager slowed down by a loaded machine): while the file manager's window is
    // awaited, the loss is judged on the desktop's news. The file manager's window coming is no
    // loss; another application's window is one, as is no news at all within the limit.
    void aLossToldBeforeTheDesktopsNews_data()
    {
        QTest::addColumn<int>("news"); // 0: none, 1: the file manager's new window, 2: another's
        QTest::addColumn<bool>("kept");
        QTest::newRow("the file manager's window") << 1 << true;
        QTest::newRow("another application's window") << 2 << false;
        QTest::newRow("no news") << 0 << false;
    }
    void aLossToldBeforeTheDesktopsNews()
    {
        QFETCH(int, news);
        QFETCH(bool, kept);
        OpeningShell shell;
        shell->openRosace(shell.path("Téléchargements"));
        shell.shell.clock.advance(1s);
        QVERIFY(shell->rosacePanel()->isVisible());
        QTRY_VERIFY(shell->rosacePanel()->isActiveWindow());

        // The window that took the keyboard, as Qt sees it: none of its own.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_VERIFY(!shell->rosacePanel()->isActiveWindow());
        emit shell->rosacePanel()->resignedKey();
        QVERIFY(shell->rosacePanel()->isVisible());
        if (news != 0) {
            shell.windows.activate(news == 1);
            emit shell.activeWindows.otherApplicationActivated(false);
        } else {
            shell.shell.clock.advance(RosaceOpening::desktopNewsLimit - 1ms);
            QVERIFY(shell->rosacePanel()->isVisible());
            shell.shell.clock.advance(1ms);
        }
        QCOMPARE(shell->rosacePanel()->isVisible(), kept);
        if (kept)
            QVERIFY(shell->rosacePanel()->awaitsKeyboard());
    }

    void links_data()
    {
        QTest::addColumn<QString>("link"); // {tree} stands for the home folder, {outside} for one outside it
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("selection"); // relative to the home folder
        QTest::addColumn<QString>("toast");
        const QString elsewhere = RosaceOpening::tr(
            "Quorvane ne range que ton dossier personnel et les supports amovibles : rien de ce qui a "
            "été choisi n'y est.");
        QTest::newRow("files")
            << "quorvane://sort?f={tree}/Téléchargements/photo.jpg&f={tree}/Téléchargements/photo.jpg"
            << Wording::selectedItems(1) << QStringList{"Téléchargements/photo.jpg"} << "";
        QTest::newRow("folder") << "quorvane://sort?d={tree}/Téléchargements"
                                << "Dossier Téléchargements, " + Wording::items(2)
                                << QStringList{"Téléchargements/facture.pdf", "Téléchargements/photo.jpg"}
                                << "";
        QTest::newRow("malformed") << "quorvane://sort?f=relatif"
                                   << "" << QStringList{}
                                   << RosaceOpening::tr(
                                          "Quorvane n'a pas pu lire ce qui a été choisi : rien n'a été "
                                          "ouvert.");
        QTest::newRow("folder outside home")
            << "quorvane://sort?d=/usr/share"
            << "" << QStringList{}
            << RosaceOpening::tr(
                   "Quorvane ne range que ton dossier personnel et les supports amovibles : « %1 » "
                   "est ailleurs.")
                   .arg("/usr/share");
        // The place is decided on the resolved path: a link in the home leads outside it.
        QTest::newRow("a link from home to a folder outside")
            << "quorvane://sort?d={tree}/Lien"
            << "" << QStringList{}
            << RosaceOpening::tr(
                   "Quorvane ne range que ton dossier personnel et les supports amovibles : « %1 » "
                   "est ailleurs.")
                   .arg("{outside}");
        QTest::newRow("files through that link") << "quorvane://sort?f={tree}/Lien/a.txt&f={tree}/Lien/b.txt"
                                                 << "" << QStringList{} << elsewhere;
        QTest::newRow("files outside home") << "quorvane://sort?f={outside}/a.txt"
                                            << "" << QStringList{} << elsewhere;
        QTest::newRow("some files outside home")
            << "quorvane://sort?f={outside}/a.txt&f={tree}/Téléchargements/photo.jpg&f={tree}/Lien/b.txt"
            << Wording::selectedItems(1) << QStringList{"Téléchargements/photo.jpg"}
            << RosaceOpening::tr(
                   "Laissés de côté, hors de ton dossier personnel et des supports amovibles : %1")
                   .arg(2);
        // The home folder and the folders of removable media are the places' roots, not elsewhere.
        QTest::newRow("the home folder itself")
            << "quorvane://sort?d={tree}"
            << "" << QStringList{}
            << RosaceOpening::tr("Quorvane ne range pas ton dossier personnel d'un coup : choisis un dossier "
                                 "à l'intérieur.");
        QTest::newRow("the folder of mounted media itself")
            << "quorvane://sort?d=/mnt"
            << "" << QStringList{}
            << RosaceOpening::tr("Quorvane ne range pas « %1 » d'un coup : choisis un dossier à l'intérieur.")
                   .arg("/mnt");
        QTest::newRow("too many files")
            << "quorvane://sort?" + QStringList(SelectionLink::maximumFileCount + 1, "f={tree}/a").join('&')
            << "" << QStringList{}
            << RosaceOpening::refusalText(platform::InstanceRequest::Refusal::tooManyPaths);
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(QString, scope);
        QFETCH(QStringList, selection);
        QFETCH(QString, toast);
        OpeningShell shell;
        QTemporaryDir outsideDir;
        const QString outside = QFileInfo(outsideDir.path()).canonicalFilePath();
        QVERIFY(QFile(outside + "/a.txt").open(QIODevice::WriteOnly));
        QVERIFY(QFile(outside + "/b.txt").open(QIODevice::WriteOnly));
        shell.shell.tree.link("Lien", outside);
        // The links' folders must lie in the home folder: the tree is the home here.
        qputenv("HOME", QFile::encodeName(shell.path("")));
        link.replace("{tree}", QUrl::toPercentEncoding(shell.path(""), "/"));
        link.replace("{outside}", QUrl::toPercentEncoding(outside, "/"));
        shell->handle(link);
        qunsetenv("HOME");
        QCOMPARE(shell->rosacePanel()->isVisible(), !scope.isEmpty());
        QCOMPARE(shell.rosace().scope(), scope);
        QStringList expected;
        for (const QString& file : selection)
            expected.append(QFileInfo(shell.path("")).canonicalFilePath() + '/' + file);
        if (!scope.isEmpty())
            QCOMPARE(shell->selection(), expected);
        toast.replace("{outside}", outside);
        if (toast.isEmpty())
            QVERIFY(!shell.toast());
        else
            QVERIFY(shell.toast() && shell.toast()->content() == ToastContent::failure(toast));
    }

    void linksWhileBusyOrOverAPanel()
    {
        OpeningShell shell;
        const QString link = *SelectionLink::url({shell.path("Téléchargements/photo.jpg")});
        shell->setUndoing(true);
        shell->handle(link);
        QVERIFY(!shell->rosacePanel()->isVisible());
        QCOMPARE(shell.toast()->content(), ToastContent::busy(true));
        shell->setUndoing(false);
        shell->placeRosace(false);
        shell->handle(link);
        QVERIFY(shell->selection().isEmpty());
    }

    void pathsFromTheCommandLine()
    {
        OpeningShell shell;
        qputenv("HOME", QFile::encodeName(shell.path("")));
        shell->receivePaths({shell.path("Téléchargements")});
        QCOMPARE(shell.rosace().scope(), "Dossier Téléchargements, " + Wording::items(2));
        shell->toggleRosace();
        shell->receivePaths({shell.path("Téléchargements/facture.pdf"), shell.path("Vide")});
        qunsetenv("HOME");
        QCOMPARE(shell->selection(),
                 QStringList({shell.path("Téléchargements/facture.pdf"), shell.path("Vide")}));
    }

    // What the command line hands over that opens nothing, or not all of it, says why, in French and
    // English: the root (which no link carries) and the home folder are no places to tidy, not
    // unreadable nor elsewhere; beside files, what is left out is said with the reason true of each
    // kind, where the home folder and /mnt were said to lie outside the home folder and removable
    // media; a path that does not exist is refused wherever it is, where inside the home folder it
    // opened a rosette on nothing with petals that did nothing.
    void pathsRefusedFromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>(
            "paths");                    // relative to the home folder, but absolute ones and "" (the home)
        QTest::addColumn<int>("opened"); // the files the rosette opens on; -1: no rosette
        QTest::addColumn<QString>("french"); // {home} stands for the home folder
        QTest::addColumn<QString>("english");
        const QString photo = "Téléchargements/photo.jpg";
        QTest::newRow("the root")
            << QStringList{"/"} << -1
            << "Quorvane ne range que ton dossier personnel et les supports amovibles : « / » "
               "est ailleurs."
            << "Quorvane only tidies your home folder and removable media: “/” is elsewhere.";
        QTest::newRow("the home folder")
            << QStringList{""} << -1
            << "Quorvane ne range pas ton dossier personnel d'un coup : choisis un dossier à l'intérieur."
            << "Quorvane doesn't tidy your whole home folder at once: choose a folder inside it.";
        QTest::newRow("the root among files")
            << QStringList{"/", photo} << 1
            << "Laissés de côté, hors de ton dossier personnel et des supports amovibles : 1"
            << "Left out, outside your home folder and removable media: 1";
        QTest::newRow("the home folder among files")
            << QStringList{"", photo} << 1
            << "Laissé de côté : ton dossier personnel, que Quorvane ne range pas d'un coup"
            << "Left out: your home folder, which Quorvane doesn't tidy all at once";
        QTest::newRow("/mnt among files") << QStringList{photo, "/mnt"} << 1
                                          << "Laissé de côté : « /mnt », que Quorvane ne range pas d'un coup"
                                          << "Left out: “/mnt”, which Quorvane doesn't tidy all at once";
        QTest::newRow("each kind among files")
            << QStringList{"", "/mnt", "/", "Téléchargements/parti.pdf", photo, "/etc/passwd"} << 1
            << "Laissés de côté : ton dossier personnel et « /mnt », que Quorvane ne range pas d'un coup · "
               "Laissés de côté, hors de ton dossier personnel et des supports amovibles : 2 · Laissés de "
               "côté, introuvables : 1"
            << "Left out: your home folder and “/mnt”, which Quorvane doesn't tidy all at once · Left out, "
               "outside your home folder and removable media: 2 · Left out, not found: 1";
        QTest::newRow("a missing file alone")
            << QStringList{"Messy/gone-1.pdf"} << -1
            << "« {home}/Messy/gone-1.pdf » est introuvable : rien n'a été ouvert."
            << "“{home}/Messy/gone-1.pdf” cannot be found: nothing was opened.";
        QTest::newRow("a missing file outside the home folder")
            << QStringList{"/nulle-part/gone-1.pdf"} << -1
            << "« /nulle-part/gone-1.pdf » est introuvable : rien n'a été ouvert."
            << "“/nulle-part/gone-1.pdf” cannot be found: nothing was opened.";
        QTest::newRow("missing files") << QStringList{"Messy/gone-1.pdf", "Téléchargements/gone-2.pdf"} << -1
                                       << "Les 2 éléments choisis sont introuvables : rien n'a été ouvert."
                                       << "The 2 chosen items cannot be found: nothing was opened.";
        QTest::newRow("the home folder and the root")
            << QStringList{"", "/"} << -1
            << "Rien n'a été ouvert. Laissé de côté : ton dossier personnel, que Quorvane ne range pas d'un "
               "coup · Laissés de côté, hors de ton dossier personnel et des supports amovibles : 1"
            << "Nothing was opened. Left out: your home folder, which Quorvane doesn't tidy all at once · "
               "Left "
               "out, outside your home folder and removable media: 1";
    }
    void pathsRefusedFromTheCommandLine()
    {
        QFETCH(QStringList, paths);
        QFETCH(int, opened);
        QFETCH(QString, french);
        QFETCH(QString, english);
        for (const QString& language : {QStringLiteral("fr"), QStringLiteral("en")}) {
            QVERIFY(Translations::install(language));
            const auto restore = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
            OpeningShell shell;
            qputenv("HOME", QFile::encodeName(shell.path("")));
            const auto restoreHome = qScopeGuard([] { qunsetenv("HOME"); });
            QStringList handed;
            for (const QString& path : std::as_const(paths))
                handed.append(path.startsWith('/') ? path : shell.path(path));
            shell->receivePaths(handed);
            QCOMPARE(shell->rosacePanel()->isVisible(), opened >= 0);
            if (opened >= 0)
                QCOMPARE(shell->selection().size(), opened);
            QVERIFY(shell.toast());
            const QString toast = (language == "fr" ? french : english).replace("{home}", shell.path(""));
            QCOMPARE(shell.toast()->content().kind(), ToastContent::Kind::failure);
            QCOMPARE(shell.toast()->content().message(), toast);
        }
    }

    // The toast of a hand-over whose paths are not UTF-8 names what is unreadable, in French and
    // English: the file's own name, the folder's own name, or a folder on the path of a file whose
    // own name is fine (`cd` there, `quorvane -- dedans.txt`), where each of them ended « Renomme ce
    // fichier pour le ranger ». They go from the command line to the running instance, as
    // `quorvane -- PATH…` sends them.
    void unreadableNamesSayWhose_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments"); // after "--"
        QTest::addColumn<QByteArray>("folder");           // the current folder, in the home folder
        QTest::addColumn<QString>("french");              // {home} stands for the home folder
        QTest::addColumn<QString>("english");
        const QString fileFr =
            "Un nom choisi n'est pas lisible (ce n'est pas de l'UTF-8) : rien n'a été ouvert. "
            "Renomme ce fichier pour le ranger.";
        const QString fileEn = "A chosen name cannot be read (it is not UTF-8): nothing was opened. Rename "
                               "that file to tidy it.";
        const QString onPathFr =
            "Le nom du dossier « dossier-\ufffd », sur le chemin de ce qui a été choisi, "
            "n'est pas lisible (ce n'est pas de l'UTF-8) : rien n'a été ouvert. Renomme ce "
            "dossier pour en ranger le contenu.";
        const QString onPathEn =
            "The name of the folder “dossier-\ufffd”, on the path of what was chosen, "
            "cannot be read (it is not UTF-8): nothing was opened. Rename that folder to "
            "tidy what it holds.";
        QTest::newRow("a file's own name")
            << QList<QByteArray>{"T/caf\xe9.txt"} << QByteArray() << fileFr << fileEn;
        QTest::newRow("two files' own names")
            << QList<QByteArray>{"T/caf\xe9.txt", "T/th\xe9.txt"} << QByteArray()
            << "Les noms des fichiers choisis ne sont pas lisibles (ce n'est pas de l'UTF-8) : rien n'a été "
               "ouvert. Renomme ces fichiers pour les ranger."
            << "The chosen files' names cannot be read (they are not UTF-8): nothing was opened. Rename "
               "those "
               "files to tidy them.";
        QTest::newRow("a folder's own name, handed over alone")
            << QList<QByteArray>{"T/dossier-\xe9"} << QByteArray()
            << "Le nom du dossier « dossier-\ufffd » n'est pas lisible (ce n'est pas de l'UTF-8) : rien n'a "
               "été "
               "ouvert. Renomme ce dossier pour le ranger."
            << "The name of the folder “dossier-\ufffd” cannot be read (it is not UTF-8): nothing was "
               "opened. "
               "Rename that folder to tidy it.";
        QTest::newRow("a readable file in that folder, from there")
            << QList<QByteArray>{"dedans.txt"} << QByteArray("T/dossier-\xe9") << onPathFr << onPathEn;
        QTest::newRow("two readable files in that folder, from there")
            << QList<QByteArray>{"dedans.txt", "aussi.txt"} << QByteArray("T/dossier-\xe9") << onPathFr
            << onPathEn;
        QTest::newRow("a file's name and a folder's")
            << QList<QByteArray>{"T/caf\xe9.txt", "T/dossier-\xe9"} << QByteArray()
            << "Un nom choisi n'est pas lisible (ce n'est pas de l'UTF-8) : rien n'a été ouvert."
            << "A chosen name cannot be read (it is not UTF-8): nothing was opened.";
        QTest::newRow("one that is not there is missing")
            << QList<QByteArray>{"T/parti-\xe9.txt"} << QByteArray()
            << "« {home}/T/parti-\ufffd.txt » est introuvable : rien n'a été ouvert."
            << "“{home}/T/parti-\ufffd.txt” cannot be found: nothing was opened.";
    }
    void unreadableNamesSayWhose()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QByteArray, folder);
        QFETCH(QString, french);
        QFETCH(QString, english);
        OpeningShell shell;
        const QByteArray home = QFile::encodeName(shell.path(""));
        shell.shell.tree.rawFile("T", "caf\xe9.txt");
        shell.shell.tree.rawFile("T", "th\xe9.txt");
        const QByteArray unreadableFolder = home + "/T/dossier-\xe9";
        QVERIFY(::mkdir(unreadableFolder.constData(), 0755) == 0);
        const QList<QByteArray> inside{unreadableFolder + "/dedans.txt", unreadableFolder + "/aussi.txt"};
        for (const QByteArray& file : inside) {
            const int fd = ::open(file.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        const auto removeFolder = qScopeGuard([&] {
            for (const QByteArray& file : inside)
                ::unlink(file.constData());
            ::rmdir(unreadableFolder.constData());
        });
        qputenv("HOME", home);
        const auto restoreHome = qScopeGuard([] { qunsetenv("HOME"); });
        const QByteArray current = folder.isEmpty() ? home : home + '/' + folder;
        const CommandLine::Parsed parsed = CommandLine::parse(QList<QByteArray>{"--"} + arguments, current);
        const auto* request = std::get_if<InstanceRequest>(&parsed);
        QVERIFY(request);
        for (const QString& language : {QStringLiteral("fr"), QStringLiteral("en")}) {
            QVERIFY(Translations::install(language));
            const auto restore = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
            Application application(*shell.shell.coordinator, [] {});
            application.deliver(*request);
            QVERIFY(!shell->rosacePanel()->isVisible());
            QVERIFY(shell.toast());
            const QString toast = (language == "fr" ? french : english).replace("{home}", shell.path(""));
            QCOMPARE(shell.toast()->content().kind(), ToastContent::Kind::failure);
            QCOMPARE(shell.toast()->content().message(), toast);
        }
    }

    // A hand-over while a panel of the rosette's family is on screen opens nothing and says why in a
    // toast; the panel stays with its selection. A selection refused for itself says that instead,
    // which closing the panel would not mend.
    void handOversOverAPanel_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("handed"); // relative to the home folder; "" for the home itself
        QTest::addColumn<QString>("toast");
        QTest::newRow("the rosette")
            << "rosace"
            << "Vide"
            << RosaceOpening::tr(
                   "La rosace est déjà ouverte : ferme-la d'abord, puis recommence. Rien n'a été ouvert.");
        QTest::newRow("the preview") << "aperçu"
                                     << "Vide"
                                     << RosaceOpening::tr("L'aperçu d'un rangement est ouvert : ferme-le "
                                                          "d'abord, puis recommence. Rien n'a été ouvert.");
        QTest::newRow("the Write bar")
            << "barre"
            << "Vide"
            << RosaceOpening::tr(
                   "La barre Écrire est ouverte : ferme-la d'abord, puis recommence. Rien n'a été ouvert.");
        QTest::newRow("the home folder over the rosette")
            << "rosace"
            << ""
            << RosaceOpening::tr("Quorvane ne range pas ton dossier personnel d'un coup : choisis un dossier "
                                 "à l'intérieur.");
    }
    void handOversOverAPanel()
    {
        QFETCH(QString, panel);
        QFETCH(QString, handed);
        QFETCH(QString, toast);
        OpeningShell shell;
        qputenv("HOME", QFile::encodeName(shell.path("")));
        const auto restoreHome = qScopeGuard([] { qunsetenv("HOME"); });
        shell->receivePaths({shell.path("Téléchargements")});
        FloatingPanel* onScreen = shell->rosacePanel();
        if (panel == "aperçu") {
            onScreen = shell->previewPanel();
            onScreen->present();
        } else if (panel == "barre") {
            shell->openBar(QString());
            onScreen = shell->barPanel();
        }
        QVERIFY(onScreen->isVisible());
        QVERIFY(!shell.toast());
        const QString scope = shell.rosace().scope();
        const QStringList selection = shell->selection();
        QCOMPARE(selection.size(), 2);

        shell->receivePaths({shell.path(handed)});
        QVERIFY(shell.toast());
        QCOMPARE(shell.toast()->content(), ToastContent::failure(toast));
        // The keyboard is the desktop's to give: the application's test sees that it stays.
        QVERIFY(onScreen->isVisible());
        QCOMPARE(shell.rosace().scope(), scope);
        QCOMPARE(shell->selection(), selection);
    }

    // A name that is not UTF-8 is no part of the selection, but is counted as the file manager shows
    // it and listed by every plan: in a folder handed over, or handed over beside other files, which
    // are decided on as a link's are. Alone it opens nothing, and the person is told why.
    void namesThatAreNotUtf8_data()
    {
        QTest::addColumn<bool>("asFolder");
        QTest::addColumn<QStringList>("readable"); // files made in the folder Latin, or as given in Lien
        QTest::addColumn<QString>("garbledFrom");  // the folder the garbled file is handed over from
        QTest::addColumn<QString>("scope");        // none: no rosette
        QTest::addColumn<QString>("toast");
        QTest::newRow("a folder") << true << QStringList{"ok.txt"} << "Latin"
                                  << "Dossier Latin, " + Wording::items(2) << "";
        QTest::newRow("a folder of it alone")
            << true << QStringList{} << "Latin"
            << "Dossier Latin, " + Wording::items(1) + " : aucun nom lisible (pas de l'UTF-8)"
            << "";
        QTest::newRow("files") << false << QStringList{"ok.txt", "b.txt"} << "Latin"
                               << Wording::selectedItems(3) << "";
        const QString itsName =
            RosaceOpening::tr("Un nom choisi n'est pas lisible (ce n'est pas de l'UTF-8) : "
                              "rien n'a été ouvert. Renomme ce fichier pour le ranger.");
        QTest::newRow("a file of it alone") << false << QStringList{} << "Latin"
                                            << "" << itsName;
        // The folder is resolved: a link in the home folder leads outside it.
        QTest::newRow("files, it outside the home folder")
            << false << QStringList{"ok.txt"} << "Lien" << Wording::selectedItems(1)
            << RosaceOpening::tr(
                   "Laissés de côté, hors de ton dossier personnel et des supports amovibles : %1")
                   .arg(1);
        // Inside, nothing but it: it is why nothing opens, not the files outside.
        QTest::newRow("files outside the home folder, it inside")
            << false << QStringList{"Lien/ok.txt"} << "Latin"
            << "" << itsName;
    }
    void namesThatAreNotUtf8()
    {
        QFETCH(bool, asFolder);
        QFETCH(QStringList, readable);
        QFETCH(QString, garbledFrom);
        QFETCH(QString, scope);
        QFETCH(QString, toast);
        OpeningShell shell;
        QTemporaryDir outsideDir;
        const QString outside = QFileInfo(outsideDir.path()).canonicalFilePath();
        shell.shell.tree.link("Lien", outside);
        QStringList files;
        for (const QString& name : readable)
            files.append(shell.shell.tree.file(name.startsWith("Lien/") ? name : "Latin/" + name));
        const QByteArray garbled = shell.shell.tree.rawFile("Latin", "caf\xe9.txt");
        const QByteArray handed = QFile::encodeName(shell.path(garbledFrom)) + "/caf\xe9.txt";
        if (garbledFrom != "Latin")
            QVERIFY(::rename(garbled.constData(),
                             (QFile::encodeName(outside) + "/caf\xe9.txt").constData()) == 0);
        const auto removeOutside =
            qScopeGuard([&] { ::unlink((QFile::encodeName(outside) + "/caf\xe9.txt").constData()); });

        // Handed over as `quorvane PATH…` hands it over to the running instance.
        qputenv("HOME", QFile::encodeName(shell.path("")));
        InstanceRequest request{InstanceRequest::Command::openPaths, {shell.path("Latin")}};
        if (!asFolder) {
            request.paths = files;
            request.unreadablePaths = {handed};
        }
        Application application(*shell.shell.coordinator, [] {});
        application.deliver(request);
        qunsetenv("HOME");

        QCOMPARE(shell->rosacePanel()->isVisible(), !scope.isEmpty());
        QCOMPARE(shell.rosace().scope(), scope);
        if (toast.isEmpty())
            QVERIFY(!shell.toast());
        else
            QVERIFY(shell.toast() && shell.toast()->content() == ToastContent::failure(toast));
        if (scope.isEmpty())
            return;
        QCOMPARE(shell->selection(), files);
        const QList<QByteArray> listed =
            garbledFrom == "Latin" ? QList<QByteArray>{garbled} : QList<QByteArray>{};
        QCOMPARE(shell->unreadableSelection(), listed);
        QCOMPARE(shell.enabledPetals() > 0, !files.isEmpty());
        if (files.isEmpty())
            return;
        // Every plan lists it first among its skipped files.
        QTRY_VERIFY(shell->outcomes().contains(RuleAction::byType()));
        const QList<SkippedFile> skipped = shell->outcomes().value(RuleAction::byType()).proposal->skipped;
        QCOMPARE(skipped.mid(0, listed.size()), listed.isEmpty()
                                                    ? QList<SkippedFile>{}
                                                    : QList<SkippedFile>{SkippedFile::unreadable(garbled)});
    }

    // A selection the command line refused reaches the person as a toast.
    void refusedSelection()
    {
        OpeningShell shell;
        InstanceRequest request{InstanceRequest::Command::refusePaths, {}};
        request.refusal = InstanceRequest::Refusal::unreadableName;
        Application application(*shell.shell.coordinator, [] {});
        application.deliver(request);
        QVERIFY(!shell->rosacePanel()->isVisible());
        QVERIFY(shell.toast());
        QCOMPARE(shell.toast()->content(),
                 ToastContent::failure(RosaceOpening::refusalText(request.refusal)));
    }

    void folderPlaces_data()
    {
        using Place = RosaceOpening::Place;
        QTest::addColumn<QString>("folder");
        QTest::addColumn<Place>("place");
        QTest::newRow("inside home") << "/home/léa/Photos" << Place::allowed;
        QTest::newRow("home itself") << "/home/léa" << Place::home;
        QTest::newRow("a neighbour's home") << "/home/léanne/Photos" << Place::elsewhere;
        QTest::newRow("above home") << "/home" << Place::elsewhere;
        QTest::newRow("removable medium") << "/media/léa/CLÉ" << Place::allowed;
        QTest::newRow("the user's media folder") << "/media/léa" << Place::mediaFolder;
        QTest::newRow("another user's medium") << "/media/paul/CLÉ" << Place::elsewhere;
        QTest::newRow("another user's media folder") << "/media/paul" << Place::elsewhere;
        QTest::newRow("run media") << "/run/media/léa/Disque" << Place::allowed;
        QTest::newRow("run media folder") << "/run/media/léa" << Place::mediaFolder;
        QTest::newRow("mnt") << "/mnt/sauvegarde" << Place::allowed;
        QTest::newRow("mnt itself") << "/mnt" << Place::mediaFolder;
        QTest::newRow("system") << "/etc" << Place::elsewhere;
        QTest::newRow("root") << "/" << Place::elsewhere;
    }
    void folderPlaces()
    {
        QFETCH(QString, folder);
        QFETCH(RosaceOpening::Place, place);
        QCOMPARE(RosaceOpening::placeOf(folder, "/home/léa", "léa"), place);
        QCOMPARE(RosaceOpening::isFolderPlace(folder, "/home/léa", "léa"),
                 place == RosaceOpening::Place::allowed);
    }

    // Readings asked before the desktop says which file manager answers wait for that answer: they
    // go to the backend chosen then, or end as unavailable without one; a reader gone meanwhile
    // hears nothing.
    void readingsWaitForTheDesktopsAnswer_data()
    {
        QTest::addColumn<bool>("withFileManager");
        QTest::newRow("a file manager") << true;
        QTest::newRow("none") << false;
    }

    void readingsWaitForTheDesktopsAnswer()
    {
        QFETCH(bool, withFileManager);
        PendingFileManagerSelection pending;
        QObject reader;
        auto gone = std::make_unique<QObject>();
        QList<platform::FileManagerSelection::Outcome> heard;
        int heardByGone = 0;
        pending.read(&reader, [&](const auto& outcome) { heard.append(outcome); });
        pending.read(gone.get(), [&](const auto&) { ++heardByGone; });
        gone.reset();
        QCoreApplication::processEvents();
        QVERIFY(heard.isEmpty());

        auto chosen = std::make_unique<FakeFileManagerSelection>();
        FakeFileManagerSelection* fake = chosen.get();
        pending.settle(withFileManager ? std::move(chosen) : nullptr);
        const Reading folder{{}, QStringLiteral("/home/u/Téléchargements")};
        if (withFileManager) {
            QCOMPARE(fake->pendingCount(), 1);
            QVERIFY(fake->answer(folder));
            QCOMPARE(heard, QList<platform::FileManagerSelection::Outcome>{folder});
        } else {
            QVERIFY(QTest::qWaitFor([&] { return !heard.isEmpty(); }, 5000));
            QCOMPARE(heard, QList<platform::FileManagerSelection::Outcome>{Failure::unavailable});
        }
        // Later readings go straight to the chosen backend.
        pending.read(&reader, [&](const auto& outcome) { heard.append(outcome); });
        if (withFileManager)
            QCOMPARE(fake->pendingCount(), 1);
        else
            QVERIFY(QTest::qWaitFor([&] { return heard.size() == 2; }, 5000));
        QCOMPARE(heardByGone, 0);
    }
};

QTEST_MAIN(TestRosaceOpening)
#include "tst_rosace_opening.moc"
