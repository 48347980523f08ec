// Wherever a person chooses a folder, the desktop's own chooser answers through its portal: the
// tray's « Autre dossier… », the first tidy's picker and the usual folders' « Ajouter » ask it, in
// their own words; Qt's dialog comes only where no portal answers. The process's session bus is a
// private one, where the test plays the portal.
#include "CoordinatorShell.h"
#include "FakeFileChooser.h"
#include "FakeFileManagerWindows.h"
#include "PrivateSessionBus.h"
#include "TempTree.h"
#include "app/FloatingPanel.h"
#include "app/onboarding/DestinationsController.h"
#include "app/onboarding/OnboardingModel.h"
#include "platform/widgets/FolderDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QUrl>
#include <QtTest>
#include <memory>

using namespace quorvane;
using namespace quorvane::test;

class FolderChoosersTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<FakeFileChooser> m_portal;
    TempTree m_tree;
    // The titles of the Qt dialogs that came; each is answered at once.
    QStringList m_qtDialogs;
    // What a Qt dialog answers: a folder, or none to cancel.
    std::optional<QString> m_qtAnswer;
    // The folder each Qt dialog opened in.
    QStringList m_qtStarts;
    QTimer m_watch;

    static QString url(const QString& folder) { return QUrl::fromLocalFile(folder).toString(); }

    void answerQtDialogs()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            m_qtDialogs.append(dialog->windowTitle());
            m_qtStarts.append(dialog->directory().absolutePath());
            if (m_qtAnswer) {
                dialog->setDirectory(QFileInfo(*m_qtAnswer).absolutePath());
                dialog->selectFile(QFileInfo(*m_qtAnswer).fileName());
                static_cast<QDialog*>(dialog)->accept();
            } else {
                dialog->reject();
            }
        }
    }

private slots:
    void initTestCase()
    {
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY2(m_bus->isValid(), qPrintable(m_bus->error()));
        // Before anything reaches for the session bus: it is this one from then on.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
        m_portal =
            std::make_unique<FakeFileChooser>(QDBusConnection::connectToBus(m_bus->address(), "portal"));
        QVERIFY(m_portal->serve());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        m_tree.folder("Téléchargements");
        qputenv("HOME", m_tree.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_tree.path(".config").toUtf8());
        m_tree.file(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
        connect(&m_watch, &QTimer::timeout, this, &FolderChoosersTest::answerQtDialogs);
        m_watch.start(20);
    }

    void init()
    {
        m_qtDialogs.clear();
        m_qtStarts.clear();
        m_qtAnswer.reset();
        m_portal->code = 0;
        m_portal->asks = 0;
    }

    // The tray's « Autre dossier… »: the chosen folder is shown in the file manager, then the
    // rosette opens on it.
    void otherFolder()
    {
        const QString chosen = m_tree.folder("Photos");
        m_portal->uris = {url(chosen)};
        FakeFileManagerWindows windows;
        windows.fileManagerActive = true;
        CoordinatorShell shell(
            std::nullopt, [&windows](ShellBackends& backends) { backends.fileManagerWindows = &windows; });
        shell->start();
        shell->chooseFolderToTidy();
        QCOMPARE(m_qtDialogs, QStringList());
        QCOMPARE(m_portal->asks, 1);
        QCOMPARE(m_portal->asked.at(1).toString(),
                 QStringLiteral(
                     "Choisis le dossier à ranger. Rien ne bouge tant que tu n'as pas validé le plan."));
        QCOMPARE(m_portal->options.value("accept_label").toString(), QStringLiteral("Ouvrir la rosace"));
        QCOMPARE(m_portal->options.value("current_folder").toByteArray(),
                 QFile::encodeName(m_tree.path("Téléchargements")) + '\0');
        QCOMPARE(windows.shown, QStringList{chosen});
        windows.activate(true); // the window the file manager opened for it
        QTRY_VERIFY(shell->rosacePanel()->isVisible());
    }

    // The first tidy's picker, over the first-run window: the rosette opens on the chosen folder;
    // a cancel opens nothing.
    void firstTidy()
    {
        const QString chosen = m_tree.folder("Bureau");
        QList<QString> rosettes;
        OnboardingModel::Services services;
        services.makeWindow = [] { return new QWidget; };
        services.openRosace = [&rosettes](const QString& folder, const QPoint&) {
            rosettes.append(folder);
            return true;
        };
        services.windowOpened = [] {};
        services.windowClosed = [] {};
        OnboardingModel model(std::move(services));
        model.showWindow();
        m_portal->uris = {url(chosen)};
        QFuture<FolderChoice> choice = model.chooseFolder();
        QTRY_VERIFY(choice.isFinished());
        QCOMPARE(m_qtDialogs, QStringList());
        QCOMPARE(m_portal->asks, 1);
        QCOMPARE(m_portal->options.value("accept_label").toString(), QStringLiteral("Ouvrir la rosace"));
        QVERIFY(m_portal->asked.at(0).toString().isEmpty() ||
                m_portal->asked.at(0).toString().startsWith(QStringLiteral("x11:")));
        QCOMPARE(choice.result(), FolderChoice::opened);
        QCOMPARE(rosettes, QStringList{chosen});
        // The window took nothing while the chooser stood, and takes again now.
        QVERIFY(model.window()->isEnabled());

        m_portal->code = 1;
        choice = model.chooseFolder();
        QTRY_VERIFY(choice.isFinished());
        QCOMPARE(choice.result(), FolderChoice::cancelled);
        QCOMPARE(rosettes.size(), 1);
        QCOMPARE(m_qtDialogs, QStringList());
    }

    // The usual folders' « Ajouter » takes several folders at once.
    void usualFolders()
    {
        const QStringList chosen{m_tree.folder("Factures"), m_tree.folder("Photos de famille")};
        m_portal->uris = {url(chosen[0]), url(chosen[1])};
        QCOMPARE(DestinationsController::pickFoldersWithDialog(), std::optional(chosen));
        QCOMPARE(m_qtDialogs, QStringList());
        QCOMPARE(m_portal->options.value("multiple").toBool(), true);
        QCOMPARE(m_portal->options.value("accept_label").toString(), QStringLiteral("Ajouter"));
        QCOMPARE(m_portal->asked.at(1).toString(),
                 QStringLiteral("Choisis les dossiers où tu ranges d'habitude tes fichiers."));
    }

    // Without a portal, Qt's dialog asks, with the same words; its cancel is a cancel.
    void qtDialogWithoutPortal()
    {
        const QString chosen = m_tree.folder("Ailleurs");
        // A portal that fails on its side counts as none.
        m_portal->code = 2;
        m_qtAnswer = chosen;
        const platform::FolderDialog::Request request{QStringLiteral("Un dossier"), QStringLiteral("Choisir"),
                                                      m_tree.path(), false};
        QCOMPARE(platform::FolderDialog::choose(nullptr, request), std::optional(QStringList{chosen}));
        QCOMPARE(m_portal->asks, 1);
        QCOMPARE(m_qtDialogs, QStringList{QStringLiteral("Un dossier")});
        m_qtAnswer.reset();
        QCOMPARE(platform::FolderDialog::choose(nullptr, request), std::nullopt);
        QCOMPARE(m_qtDialogs.size(), 2);
    }

    // Qt's dialog opens where asked, or in the nearest folder above that exists (a new account may
    // have no Downloads yet), else at home: never in the program's current folder.
    void qtDialogStartsInAFolderThatExists_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("opened");
        const QString home = m_tree.folder("home");
        m_tree.folder("home/Documents");
        QTest::newRow("existing") << home + "/Documents" << home + "/Documents";
        QTest::newRow("missing") << home + "/Téléchargements" << home;
        QTest::newRow("missing two levels") << home + "/Téléchargements/Reçus" << home;
        QTest::newRow("a file") << m_tree.file("home/note.txt", "x") << home;
        QTest::newRow("relative") << QStringLiteral("Téléchargements") << QDir::homePath();
        QTest::newRow("none") << QString() << QDir::homePath();
    }

    void qtDialogStartsInAFolderThatExists()
    {
        QFETCH(QString, start);
        QFETCH(QString, opened);
        m_portal->code = 2;
        const platform::FolderDialog::Request request{QStringLiteral("Un dossier"), QStringLiteral("Choisir"),
                                                      start.isNull() ? std::nullopt : std::optional(start),
                                                      false};
        QCOMPARE(platform::FolderDialog::choose(nullptr, request), std::nullopt);
        QCOMPARE(m_qtStarts, QStringList{opened});
    }
};

QTEST_MAIN(FolderChoosersTest)
#include "tst_folder_choosers.moc"
