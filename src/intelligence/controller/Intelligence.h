#pragma once

#include "core/MainThreadRelay.h"
#include "core/Path.h"
#include "intelligence/assistant/AssistantClient.h"
#include "intelligence/controller/ModelState.h"
#include "intelligence/models/ModelFile.h"
#include "intelligence/models/ModelStore.h"
#include "intelligence/naming/ContentNamer.h"
#include "intelligence/usual/UsualSorting.h"
#include "intelligence/usual/UsualSuggestion.h"
#include "platform/SystemLanguageModel.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace quorvane {

class DestinationStore;
class VectorCache;

// The application's owner of the on-device models. It keeps the install state of the embedding
// model (one file) and of the understanding pack (two files), starts their downloads and follows
// them, and opens the stores kept beside the models, "vecteurs.sqlite" and "dossiers.sqlite". From
// these it builds on request the engines the rest of the application uses: the phrase vectors of
// the command matcher, the re-ranking of search results, the content namer and the usual sorting;
// and it words the reason given beside each usual-folder suggestion.
//
// Lives on the main thread. Downloads run on a thread pool of its own and report back through
// queued calls, so that the states change only here; a progress report counts only while the state
// is still downloading with a smaller fraction, so the bar never moves back. There is no cancel: a
// download runs to its end, unless the application quits or the controller is destroyed, which
// stop it. The functions and
// engines it hands out hold copies of what they need and may run on any thread.
class Intelligence : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quorvane::ModelState modelState READ modelState WRITE setModelState NOTIFY modelStateChanged)
    Q_PROPERTY(quorvane::ModelState packState READ packState WRITE setPackState NOTIFY packStateChanged)

public:
    // Why no usual-sorting engine can be built.
    struct Unavailable : std::exception
    {
        enum class Reason
        {
            modelMissing,    // no model folder, or the embedding model is not installed
            noDestination,   // the user has no usual folder
            storeUnreadable, // the destination store cannot be opened or read
        };
        Reason reason;
        explicit Unavailable(Reason r)
            : reason(r)
        {
        }
        const char* what() const noexcept override;
        friend bool operator==(const Unavailable& a, const Unavailable& b) { return a.reason == b.reason; }
    };

    // One vector per phrase, in order, each phrase embedded as a classification query; blocks, may
    // run on any thread, and throws what the assistant's client throws: Cancelled once the stop token
    // is triggered.
    using PhraseVectors =
        std::function<QList<QList<float>>(const QStringList& phrases, std::stop_token stop)>;

    // What the controller is made of. `standard()` is the application's: the model folder in the
    // application's data folder, the catalogue's files, the default client of the assistant service.
    struct Settings
    {
        // The model folder; none when it could not be made (no store, no cache, no destinations).
        std::optional<QString> directory;
        ModelFile embedding;
        QList<ModelFile> pack;
        ModelStore::Configuration configuration;
        ModelStore::FreeSpace freeSpace;
        AssistantClient client;
        std::shared_ptr<const platform::SystemLanguageModel> systemModel;
        // The interface's languages in order of preference; the names proposed are in the first
        // one, French when the list is empty.
        std::function<QStringList()> localizations;
        // The instruction sets the models' computation needs that this processor lacks
        // (ProcessorSupport); while any is missing, no model is downloaded.
        QStringList missingInstructions;

        static Settings standard();
    };

    explicit Intelligence(Settings settings, QObject* parent = nullptr);
    // Stops the downloads under way (their partial files stay) and waits for them.
    ~Intelligence() override;

    // The application's controller, made on first use (main thread) with Settings::standard(); its
    // downloads stop when the application is about to quit.
    static Intelligence& shared();

    // Ends the downloads under way at once, whatever the network does, and waits for their threads
    // at most `bound`; their partial files stay for the next start. Later downloads stop as soon as
    // they start. The event loop of the application must still run: a transfer ends on its own
    // thread, through its events, which an application already destroyed no longer delivers.
    void stopDownloads(std::chrono::milliseconds bound = std::chrono::milliseconds(1500));

    // The application's data folder (QStandardPaths::AppDataLocation), made when missing; none when
    // it cannot be.
    static std::optional<QString> modelDirectory();
    // The bytes of the catalogue's pack.
    static qint64 packSize();
    static qint64 sizeOf(const QList<ModelFile>& files);

    ModelState modelState() const { return m_modelState; }
    void setModelState(const ModelState& state);
    ModelState packState() const { return m_packState; }
    void setPackState(const ModelState& state);

    const std::optional<ModelStore>& models() const { return m_models; }
    const Settings& settings() const { return m_settings; }
    // The languages the names are proposed in from now on (the interface's, which the shell knows).
    void setLocalizations(std::function<QStringList()> localizations)
    {
        m_settings.localizations = std::move(localizations);
    }

    // The instruction sets this processor lacks for the models; empty when it can run them.
    const QStringList& missingInstructions() const { return m_settings.missingInstructions; }
    bool canRunModels() const { return m_settings.missingInstructions.isEmpty(); }
    // Whether the embedding model is not installed and a download that did not end (in an earlier
    // run, say) left bytes of it, from which the next download goes on.
    bool isModelPartlyDownloaded() const;
    // Starts downloading the embedding model, or the pack, from missing or failed; does nothing
    // while one runs, once installed, or on a processor that cannot run the models; fails at once
    // as interrupted without a model folder.
    void downloadModel();
    void downloadPack();
    // Turns an installed state whose files are gone into missing; never the other way.
    void refreshStates();
    // Deletes the pack's files (not its partial and lock files) and makes the pack missing; does
    // nothing without a store or while the pack downloads or is verified.
    void removePack();

    // The pack's files in the model folder when the whole pack is installed, else none.
    QList<Path> packFileURLs() const;
    bool isPackInstalled() const;

    // The embedding of the command matcher's phrases; none without the embedding model. A call ends
    // at once, throwing AssistantClient::Cancelled, once its own token, `stop` or the controller's
    // end is triggered.
    std::optional<PhraseVectors> phraseVectors(std::stop_token stop = {}) const;
    // The search results reordered by meaning (at most the first SearchRanking::limit of them, the
    // others kept behind in their order), on the controller's own pool of model work; none without
    // the model, when the service fails, or once the stop token is triggered, which ends the work
    // (and the service's side of it) at once. An embedding model the service cannot load is checked
    // against its digest (checkDamaged).
    QFuture<std::optional<QList<Path>>> rank(const QList<Path>& files, const QString& query,
                                             std::stop_token stop = {}) const;
    // The namer of the renaming by content, with the pack when it is installed. A pack file the
    // service cannot load is checked against its digest (checkDamaged).
    ContentNamer contentNamer() const;
    // The usual-folder engine over the user's destinations; throws Unavailable. Its calls to the
    // service end at once, throwing AssistantClient::Cancelled, once `stop` is triggered or the
    // controller ends.
    UsualSorting usualSorting(std::stop_token stop = {}) const;
    // The sorting's suggestions for the files (UsualSorting::suggestions), on the controller's own
    // pool of model work; none when the service or the cache fails or the sorting's token stops it.
    // An embedding model the service cannot load is checked against its digest (checkDamaged).
    QFuture<std::optional<QHash<Path, UsualSuggestion>>> usualSuggestions(UsualSorting sorting,
                                                                          const QList<Path>& files) const;
    // The store of the user's usual folders, opened once at first use; none when it cannot be.
    std::shared_ptr<DestinationStore> destinationStore() const;

    // The sentence shown beside a usual-folder suggestion, naming its folder (empty when the index
    // is outside the list).
    static QString reasonText(const UsualSuggestion& suggestion, const QList<Destination>& destinations);

signals:
    void modelStateChanged(const quorvane::ModelState& state);
    void packStateChanged(const quorvane::ModelState& state);
    // A download of the embedding model ended, with the model installed or not.
    void modelDownloadFinished(bool installed);
    // A download of the pack ended, with the whole pack installed or not.
    void packDownloadFinished(bool installed);

private:
    // The state that follows a download that threw: installed when its files are all on disk after
    // all, else failed with the problem the error says.
    ModelState stateAfter(const std::exception_ptr& error, const QList<ModelFile>& files) const;
    bool allInstalled(const QList<ModelFile>& files) const;
    // Whether a download of the files that did not end leaves bytes for the next one to go on
    // from: a partial file, or one of the files already in place.
    bool keepsBytes(const QList<ModelFile>& files) const;
    // Runs on the main thread once the call gets there; dropped when the controller is gone.
    void later(std::function<void()> work);
    void finishModel(const std::exception_ptr& error);
    void finishPack(const std::exception_ptr& error);
    std::optional<Path> embeddingPath() const;
    // For an installed model the service could not load: when the file is not the one expected (its
    // digest differs: a file damaged on the disk), it is removed and the state follows, so the
    // normal download offers it again. Runs on the pool of model work.
    void checkDamaged(const ModelFile& file) const;
    // checkDamaged for the embedding model when the service said it cannot load it.
    void checkUnreadable(const AssistantClient::Failure& failure, const Path& model) const;

    Settings m_settings;
    ModelState m_modelState;
    ModelState m_packState;
    std::optional<ModelStore> m_models;
    std::shared_ptr<VectorCache> m_cache;
    mutable QMutex m_destinationsMutex;
    mutable std::optional<std::shared_ptr<DestinationStore>> m_destinations;
    std::stop_source m_stop;
    QThreadPool m_downloads;
    // The work on the models (the ranking of search results, the usual sorting), kept off the
    // global pool, which the matcher, the history and the renaming share; the controller's end
    // stops it.
    mutable QThreadPool m_modelWork;
    // The way back to this controller for the namers it made, which may outlive it.
    std::shared_ptr<MainThreadRelay> m_relay = std::make_shared<MainThreadRelay>(this);
};

} // namespace quorvane
