#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Coordinator.h"
#include "app/GlobalKeyBackends.h"
#include "app/InterfaceLanguage.h"
#include "app/MainWindowModel.h"
#include "app/MainWindowScene.h"
#include "app/ModelDownloads.h"
#include "app/ModelStateProgress.h"
#include "app/PendingFileManagerSelection.h"
#include "app/PendingTextIndex.h"
#include "app/Relaunch.h"
#include "app/TrayIcon.h"
#include "app/Updates.h"
#include "app/UsageStatistics.h"
#include "app/onboarding/OnboardingScene.h"
#include "core/search/SearchRequest.h"
#include "execution/Journal.h"
#include "intelligence/controller/Intelligence.h"
#include "platform/AutostartLoginItem.h"
#include "platform/BackendChoice.h"
#include "platform/FileManagerIntegration.h"
#include "platform/FolderHandlerQuery.h"
#include "platform/FolderWalkIndex.h"
#include "platform/NamesAndTextIndex.h"
#include "platform/QtPlatformChoice.h"
#include "platform/StartupWork.h"
#include "platform/TerminationSignals.h"
#include "platform/TrackerEngine.h"
#include "platform/desktop/FileManager1Folders.h"
#include "platform/desktop/FileManager1Selection.h"
#include "platform/desktop/IBusEmojiChooser.h"
#include "platform/desktop/SessionProbe.h"
#include "platform/network/HttpAnalyticsClient.h"
#include "platform/network/InstanceClient.h"
#include "platform/network/InstanceFolder.h"
#include "platform/network/InstanceServer.h"
#include "platform/network/NetworkConnectivity.h"
#include "platform/widgets/AlertAnnouncer.h"
#include "platform/x11/X11ActiveWindowWatcher.h"
#include "platform/x11/X11FileManagerWindows.h"
#include "platform/x11/X11WindowTranslucency.h"
#include "ui/foundation/Translations.h"

#include <QApplication>
#include <QDir>
#include <QFutureWatcher>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>
#include <chrono>
#include <climits>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace quorvane;
using namespace std::chrono_literals;

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
}

// The arguments as the system holds them: bytes, which a file's name is on Linux.
QList<QByteArray> argumentsOf(int argc, char** argv)
{
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

// Read as bytes too: QDir::currentPath() would change a name that is not UTF-8.
QByteArray currentFolder()
{
    std::vector<char> buffer(PATH_MAX + 1);
    if (!::getcwd(buffer.data(), buffer.size()))
        return {};
    return QByteArray(buffer.data());
}

// Answers what needs no running instance (the usage, a command line we cannot read) and returns
// the exit code.
int answerAlone(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    nameApplication();
    Translations::installPreferred();
    // Read again now that the messages speak the interface language.
    const CommandLine::Parsed parsed = CommandLine::parse(argumentsOf(argc, argv), currentFolder());
    if (std::holds_alternative<CommandLine::Help>(parsed)) {
        QTextStream(stdout) << CommandLine::usage();
        return 0;
    }
    QTextStream(stderr) << std::get<CommandLine::Invalid>(parsed).message << '\n' << CommandLine::usage();
    return 2;
}

int sayUnanswered(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    nameApplication();
    Translations::installPreferred();
    QTextStream(stderr) << QCoreApplication::translate(
                               "main", "Quorvane est déjà lancée mais n'a pas répondu à la demande.")
                        << '\n';
    return 1;
}

// Hands the request to the instance that runs; the exit code, or none when no instance holds the
// lock any more (it ended meanwhile: this process may become the one).
std::optional<int> handOver(int argc, char** argv, const QString& folder,
                            const platform::InstanceRequest& request)
{
    using platform::InstanceClient;
    switch (InstanceClient::deliver(folder, request)) {
    case InstanceClient::Result::delivered:
        return 0;
    case InstanceClient::Result::noInstance:
        return std::nullopt;
    case InstanceClient::Result::refused:
    case InstanceClient::Result::unanswered:
    case InstanceClient::Result::timedOut:
        break;
    }
    return sayUnanswered(argc, argv);
}

// What `quorvane` handed this process through the environment, taken out of it so that no program
// started from here inherits it: where `quorvane` is, and whether the running instance left its
// request unanswered.
struct Launch
{
    QString launcher;
    bool unanswered = false;

    static Launch take()
    {
        Launch launch;
        launch.launcher = qEnvironmentVariable("QUORVANE_LAUNCHER");
        launch.unanswered = qEnvironmentVariableIsSet("QUORVANE_UNANSWERED");
        qunsetenv("QUORVANE_LAUNCHER");
        qunsetenv("QUORVANE_UNANSWERED");
        return launch;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const Launch launch = Launch::take();
    if (launch.unanswered)
        return sayUnanswered(argc, argv);
    if (const auto platformName = platform::forcedQtPlatform(QProcessEnvironment::systemEnvironment()))
        qputenv("QT_QPA_PLATFORM", *platformName);

    const CommandLine::Parsed parsed = CommandLine::parse(argumentsOf(argc, argv), currentFolder());
    const auto* request = std::get_if<platform::InstanceRequest>(&parsed);
    if (!request)
        return answerAlone(argc, argv);

    // One instance per user: the lock decides before any window exists, so two starts at once
    // cannot both become the application. The one that holds it is handed the request; when it
    // ends before taking it, the lock is free again and decides anew.
    const QString folder = platform::InstanceFolder::defaultPath();
    std::variant<platform::InstanceServer::Role, platform::InstanceFolder::Error> claim;
    for (;;) {
        claim = platform::InstanceServer::claim(folder);
        const auto* role = std::get_if<platform::InstanceServer::Role>(&claim);
        if (!role || *role == platform::InstanceServer::Role::primary)
            break;
        if (const std::optional<int> code = handOver(argc, argv, folder, *request))
            return *code;
    }

    QApplication application(argc, argv);
    nameApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    // What the autostart entry, the context action and a relaunch start: `quorvane`.
    const QString program =
        launch.launcher.isEmpty() ? QCoreApplication::applicationFilePath() : launch.launcher;
    // The desktop's services are asked on a thread of their own; the icon does not wait for their
    // answer, and what needs it (the file manager's folder, the index of the files' text, the
    // portal's keys) waits for it alone.
    const platform::SessionInfo session = platform::SessionProbe::known(
        QGuiApplication::platformName(), QSystemTrayIcon::isSystemTrayAvailable());
    QThreadPool probePool;
    const QFuture<platform::SessionInfo> probing = QtConcurrent::run(
        &probePool, [session] { return platform::SessionProbe::probe(session.qtPlatform, session.hasTray); });
    Translations::installPreferred();

    platform::InstanceServer server(folder);
    if (const auto* error = std::get_if<platform::InstanceFolder::Error>(&claim)) {
        // Without a safe folder, nothing keeps a second instance from starting beside this one.
        QTextStream(stderr) << QCoreApplication::translate(
                                   "main",
                                   "Quorvane ne peut pas démarrer : le dossier %1 n'est pas sûr (%2).")
                                   .arg(folder, platform::InstanceFolder::describe(*error))
                            << '\n';
        return 1;
    }

    platform::AlertAnnouncer announcer;
    platform::NetworkConnectivity connectivity;
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvane"),
                       QStringLiteral("Quorvane"));
    // The language the user fixed in the settings, else the computer's.
    Translations::install(InterfaceLanguage::atLaunch(settings));
    ShellBackends shellBackends;
    shellBackends.announcer = &announcer;
    shellBackends.connectivity = &connectivity;
    shellBackends.settings = &settings;
    shellBackends.journalPath = Journal::defaultPath();
    // Off X11 windows are always blended; the X11 answer says so itself off the xcb platform.
    platform::X11WindowTranslucency translucency;
    shellBackends.translucency = &translucency;
    // X11 grabs need no service; elsewhere the keys are the portal's where it answers.
    platform::BackendChoice backends = platform::BackendChoice::choose(session);
    if (backends.hotKeys != platform::BackendChoice::HotKeys::x11Grab)
        backends.hotKeys = platform::BackendChoice::choose(probing.result()).hotKeys;
    const GlobalKeyBackends globalKeys(backends.hotKeys);
    globalKeys.fill(shellBackends);
    PendingFileManagerSelection fileManagerSelection;
    QFutureWatcher<platform::SessionInfo> probed;
    QObject::connect(&probed, &QFutureWatcherBase::finished, &fileManagerSelection, [&] {
        if (platform::BackendChoice::choose(probing.result()).fileManagerFolder ==
            platform::BackendChoice::FileManagerFolder::fileManager1)
            fileManagerSelection.settle(std::make_unique<platform::FileManager1Selection>());
        else
            fileManagerSelection.settle(nullptr);
    });
    probed.setFuture(probing);
    shellBackends.fileManagerSelection = &fileManagerSelection;
    // Whether the file manager is in front is read off the X11 active window; elsewhere it never is.
    platform::FileManager1Folders folders;
    std::unique_ptr<platform::X11FileManagerWindows> fileManagerWindows;
    if (auto* x11 = qobject_cast<platform::X11ActiveWindowWatcher*>(shellBackends.activeWindows))
        fileManagerWindows = std::make_unique<platform::X11FileManagerWindows>(
            *x11, [&folders](const QString& folder) { folders.show(folder); });
    shellBackends.fileManagerWindows = fileManagerWindows.get();
    shellBackends.fileRevealer = &folders;
    // Names are found by walking the folders, whatever Tracker indexes; the text through Tracker's
    // index where its miner is known, its plug-in loaded and the miner reached at the first search
    // rather than now.
    const std::unique_ptr<platform::FileIndex> fileIndex = std::make_unique<platform::NamesAndTextIndex>(
        std::make_unique<platform::FolderWalkIndex>(SearchRequest::isSkippedFolder),
        std::make_unique<PendingTextIndex>(
            [probing] {
                return platform::BackendChoice::choose(probing.result()).fileIndex ==
                       platform::BackendChoice::FileIndex::tracker;
            },
            []() -> std::unique_ptr<platform::FileIndex> {
                const platform::TrackerEngine* tracker = platform::TrackerEngine::instance();
                return tracker ? tracker->minerIndex() : nullptr;
            }));
    shellBackends.fileIndex = fileIndex.get();
    shellBackends.phraseVectors = [] { return Intelligence::shared().phraseVectors(); };
    shellBackends.rankFiles = [](const QList<Path>& files, const QString& query, std::stop_token stop) {
        return Intelligence::shared().rank(files, query, std::move(stop));
    };
    const platform::FileManagerIntegration contextAction(QDir::homePath(), program);
    shellBackends.fileManagerIntegration = &contextAction;
    // The desktop names its file manager; an unknown one is looked up below, without waiting.
    shellBackends.fileManager = platform::FileManagerIntegration::detect(session.currentDesktop, {});

    platform::HttpAnalyticsClient analytics;
    Statistics statistics(analytics);
    UsageStatistics usage(statistics, settings);
    shellBackends.statistics = &statistics;
    shellBackends.intelligence = &Intelligence::shared();

    Coordinator coordinator(shellBackends);
    // Where the desktop does not say, the application that opens folders tells the file manager once
    // it answers (the context action asks itself when installed before that). The program that
    // answers is started after the tray icon.
    platform::FolderHandlerQuery folderHandler;
    if (!shellBackends.fileManager) {
        QObject::connect(&folderHandler, &platform::FolderHandlerQuery::answered, &coordinator,
                         [&coordinator](const QString& handler) {
                             if (const auto manager = platform::FileManagerIntegration::detect({}, handler))
                                 coordinator.fileManagerFound(*manager);
                         });
        platform::StartupWork::add(&folderHandler, [&folderHandler] { folderHandler.start(10s); });
    }
    // Names proposed from contents are in the interface's language.
    Intelligence::shared().setLocalizations([] { return QStringList{Translations::running()}; });
    ModelDownloads::connect(Intelligence::shared(), coordinator, &statistics);
    // Once it is decided to end, this instance takes no more requests: a start sent meanwhile waits
    // for the lock and becomes the next instance, rather than being taken by one that goes.
    Application quorvane(
        coordinator,
        [&server] {
            server.close();
            QCoreApplication::quit();
        },
        &usage);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &quorvane, &Application::terminating);
    // The statistics handed over just now go before the process ends, or are given up after 1 s.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &analytics,
                     [&analytics] { analytics.finishSending(1s); });
    QObject::connect(&server, &platform::InstanceServer::requestReceived, &quorvane, &Application::deliver);
    platform::TerminationSignals termination;
    QObject::connect(&termination, &platform::TerminationSignals::terminationRequested, &quorvane,
                     &Application::requestQuit);

    OnboardingScene::Services onboardingServices;
    onboardingServices.settings = &settings;
    onboardingServices.statistics = &statistics;
    onboardingServices.currentDesktop = session.currentDesktop;
    onboardingServices.intelligence = [] { return &Intelligence::shared(); };
    platform::AutostartLoginItem loginItem(platform::AutostartLoginItem::userConfigFolder(), program);
    onboardingServices.loginItem = &loginItem;
    onboardingServices.languageSetting = [&settings] {
        return InterfaceLanguage::currentLanguageSetting(&settings, InterfaceLanguage::atLaunch(settings));
    };
    OnboardingScene onboarding(coordinator, std::move(onboardingServices));
    quorvane.setOnboarding(&onboarding.model());

    // The keys are taken before the icon shows, so that all it announces works at once.
    const bool isDefaultLaunch = request->command != platform::InstanceRequest::Command::openPaths &&
                                 request->command != platform::InstanceRequest::Command::refusePaths;
    quorvane.startUp(isDefaultLaunch);
    // The emoji chooser that the custom action forms open, where the desktop has one.
    platform::IBusEmojiChooser emojiChooser;
    MainWindowScene mainWindow(coordinator, MainWindowModel::shared(), quorvane.updates());
    GeneralServices general;
    general.settings = &settings;
    general.statistics = &usage;
    // After a change of language: the program starts again once this process has quit (which
    // waits for a tidy or an undo under way); a shell that could not start is no reason to stay.
    general.loginItem = &loginItem;
    general.relaunch = [&quorvane, &program] {
        Relaunch::start(program, QCoreApplication::applicationPid());
        quorvane.requestQuit();
    };
    // The photos-and-sounds option, from the models' controller once the tab asks for it.
    general.packState = [] { return modelProgress(Intelligence::shared().packState()); };
    general.packSize = [] { return Intelligence::packSize(); };
    general.downloadPack = [] { Intelligence::shared().downloadPack(); };
    general.removePack = [] { Intelligence::shared().removePack(); };
    general.missingInstructions = [] { return Intelligence::shared().missingInstructions(); };
    general.watchPack = [](QObject* context, std::function<void()> changed) {
        QObject::connect(&Intelligence::shared(), &Intelligence::packStateChanged, context,
                         std::move(changed));
    };
    mainWindow.setGeneralServices(std::move(general));
    {
        ActionFormServices forms;
        if (emojiChooser.isAvailable())
            forms.openEmojiChooser = [&emojiChooser] { emojiChooser.open(); };
        forms.translucency = &translucency;
        mainWindow.setActionFormServices(std::move(forms));
    }
    std::unique_ptr<TrayIcon> tray;
    if (backends.surface == platform::BackendChoice::Surface::trayIcon) {
        tray =
            std::make_unique<TrayIcon>(quorvane, &coordinator, &Intelligence::shared(), quorvane.updates());
        tray->show();
    } else {
        QTextStream(stderr) << TrayIcon::noTrayNotice() << '\n';
        // Without a tray the main window is the way into the application.
        mainWindow.open();
    }
    // What this first start was asked goes the way a second start's request would.
    if (request->command != platform::InstanceRequest::Command::activate)
        QTimer::singleShot(0, &quorvane, [&quorvane, request = *request] { quorvane.deliver(request); });
    // The socket listens only now, as the event loop is about to take requests: a start that comes
    // while this one starts up finds nobody listening and waits for the lock's holder to listen
    // (InstanceHandOver::startLimit), rather than connecting at once and spending the answer's limit
    // on this start-up.
    if (server.listen()) {
        qWarning().noquote()
            << QStringLiteral("Le point de contact de Quorvane n'a pas pu s'ouvrir dans %1.").arg(folder);
    }
    return application.exec();
}
