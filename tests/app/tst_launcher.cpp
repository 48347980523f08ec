#include "TempTree.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

using namespace quorvane;

namespace {

// The child's exit statuses when it could not be started as the test means.
constexpr int noPrivateProc = 77;
constexpr int notStarted = 78;

QByteArray script(const QByteArray& says)
{
    return "#!/bin/sh\necho \"" + says + "\" > \"$MARK\"\n";
}

} // namespace

// `quorvane` started where /proc cannot be read (a mount namespace of its own with an empty /proc),
// from a folder that holds programs named as the application, and the same two folders up
// (../libexec/quorvane). It runs the application beside its own file, wherever it was started from,
// or none at all, with a message: never one found from the current folder.
class LauncherTest : public QObject
{
    Q_OBJECT

    test::TempTree tree;
    QString launcher, mark;

private slots:
    void initTestCase()
    {
        // A copy of the launcher, as installed, with a stand-in for the application beside it.
        launcher = tree.folder("install/bin") + QStringLiteral("/quorvane");
        QVERIFY(QFile::copy(QStringLiteral(QUORVANE_BINARY), launcher));
        const QString beside =
            tree.file("install/bin/quorvane-application", script("beside $QUORVANE_LAUNCHER"));
        QVERIFY(QFile::setPermissions(beside, QFile::ReadOwner | QFile::ExeOwner));
        for (const char* planted :
             {"work/here/quorvane-application", "work/libexec/quorvane/quorvane-application"})
            QVERIFY(QFile::setPermissions(tree.file(QLatin1String(planted), script("planted")),
                                          QFile::ReadOwner | QFile::ExeOwner));
        tree.link("links/quorvane", launcher);
        tree.folder("runtime");
        mark = tree.path("mark");
    }

    void withoutProc_data()
    {
        QTest::addColumn<QByteArray>("started"); // the path given to execve; empty: the file's descriptor
        QTest::addColumn<QByteArray>("ran");     // what the application run wrote; empty: none ran
        const QByteArray beside = "beside " + QFile::encodeName(launcher);
        QTest::newRow("by its path") << QFile::encodeName(launcher) << beside;
        QTest::newRow("through a link") << QFile::encodeName(tree.path("links/quorvane")) << beside;
        QTest::newRow("by a relative path") << QByteArray("../../install/bin/quorvane") << beside;
        QTest::newRow("from a descriptor") << QByteArray() << QByteArray();
    }

    void withoutProc()
    {
        QFETCH(QByteArray, started);
        QFETCH(QByteArray, ran);
        QFile::remove(mark);
        const QByteArray here = QFile::encodeName(tree.path("work/here"));
        const QByteArray file = QFile::encodeName(launcher);
        std::vector<std::string> environment;
        QProcessEnvironment chosen = QProcessEnvironment::systemEnvironment();
        chosen.insert(QStringLiteral("MARK"), mark);
        chosen.insert(QStringLiteral("XDG_RUNTIME_DIR"), tree.path("runtime"));
        for (const QString& entry : chosen.toStringList())
            environment.push_back(entry.toStdString());
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        char name[] = "quorvane";
        char* argv[] = {name, nullptr};

        QProcess process;
        process.setProgram(QStringLiteral("/bin/false"));
        process.setChildProcessModifier([&] {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
                ::_exit(noPrivateProc);
            if (::chdir(here.constData()) != 0)
                ::_exit(notStarted);
            if (started.isEmpty())
                ::execveat(::open(file.constData(), O_RDONLY | O_CLOEXEC), "", argv, envp.data(),
                           AT_EMPTY_PATH);
            else
                ::execve(started.constData(), argv, envp.data());
            ::_exit(notStarted);
        });
        process.start();
        QVERIFY(process.waitForFinished(30'000));
        if (process.exitCode() == noPrivateProc)
            QSKIP("no mount namespace of the test's own with an empty /proc (needs root)");
        QVERIFY(process.exitCode() != notStarted);
        QFile written(mark);
        QCOMPARE(written.open(QIODevice::ReadOnly) ? written.readAll().trimmed() : QByteArray(), ran);
        if (ran.isEmpty()) {
            QVERIFY(process.exitCode() != 0);
            QVERIFY(process.readAllStandardError().contains("cannot tell which folder this program is in"));
        } else {
            QCOMPARE(process.exitCode(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(LauncherTest)
#include "tst_launcher.moc"
