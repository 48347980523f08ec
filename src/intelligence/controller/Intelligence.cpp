#include "intelligence/controller/Intelligence.h"

#include "intelligence/assistant/EmbeddingPrompt.h"
#include "intelligence/assistant/ProcessorSupport.h"
#include "intelligence/assistant/SearchRanking.h"
#include "intelligence/usual/DestinationStore.h"
#include "intelligence/vectors/Embedder.h"
#include "intelligence/vectors/VectorCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace quorvane {

namespace {

using Reason = ModelStore::Failure::Reason;

QString languageOf(const QString& tag)
{
    return tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

} // namespace

const char* Intelligence::Unavailable::what() const noexcept
{
    switch (reason) {
    case Reason::modelMissing:
        return "the embedding model is not installed";
    case Reason::noDestination:
        return "no usual folder";
    case Reason::storeUnreadable:
        return "the usual folders cannot be read";
    }
    return "unavailable";
}

Intelligence::Settings Intelligence::Settings::standard()
{
    Settings settings;
    settings.directory = modelDirectory();
    settings.embedding = ModelFile::embedding();
    settings.pack = ModelFile::pack();
    settings.freeSpace = ModelStore::availableSpace;
    settings.systemModel = platform::SystemLanguageModel::standard();
    settings.localizations = [] {
        QStringList languages;
        for (const QString& tag : QLocale().uiLanguages())
            languages.append(languageOf(tag));
        return languages;
    };
    settings.missingInstructions = ProcessorSupport::missingInstructions();
    return settings;
}

Intelligence::Intelligence(Settings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    // The pack and the model may download at the same time.
    m_downloads.setMaxThreadCount(2);
    m_modelWork.setMaxThreadCount(2);
    if (!m_settings.directory)
        return;
    m_models.emplace(*m_settings.directory, m_settings.configuration, m_settings.freeSpace);
    try {
        m_cache = std::make_shared<VectorCache>(*m_settings.directory + QStringLiteral("/vecteurs.sqlite"));
    } catch (const std::exception&) {
        // Without a cache, every file is embedded at each request.
    }
    if (m_models->isInstalled(m_settings.embedding))
        m_modelState = ModelState::installed();
    if (isPackInstalled())
        m_packState = ModelState::installed();
}

Intelligence::~Intelligence()
{
    m_relay->detach();
    m_stop.request_stop();
    m_downloads.waitForDone();
}

void Intelligence::stopDownloads(std::chrono::milliseconds bound)
{
    m_stop.request_stop();
    if (!m_downloads.waitForDone(int(bound.count())))
        qWarning("A model download did not end in time for the quit.");
}

Intelligence& Intelligence::shared()
{
    static Intelligence* instance = [] {
        auto* made = new Intelligence(Settings::standard(), QCoreApplication::instance());
        // At the destruction that follows (a child of the application's object), events are no
        // longer delivered: the downloads are stopped while they still are.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, made,
                         [made] { made->stopDownloads(); });
        return made;
    }();
    return *instance;
}

std::optional<QString> Intelligence::modelDirectory()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return std::nullopt;
    return folder;
}

qint64 Intelligence::sizeOf(const QList<ModelFile>& files)
{
    qint64 total = 0;
    for (const ModelFile& file : files)
        total += file.size;
    return total;
}

qint64 Intelligence::packSize()
{
    return sizeOf(ModelFile::pack());
}

void Intelligence::setModelState(const ModelState& state)
{
    if (state == m_modelState)
        return;
    m_modelState = state;
    emit modelStateChanged(m_modelState);
}

void Intelligence::setPackState(const ModelState& state)
{
    if (state == m_packState)
        return;
    m_packState = state;
    emit packStateChanged(m_packState);
}

void Intelligence::later(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

bool Intelligence::allInstalled(const QList<ModelFile>& files) const
{
    if (!m_models)
        return false;
    for (const ModelFile& file : files) {
        if (!m_models->isInstalled(file))
            return false;
    }
    return true;
}

bool Intelligence::keepsBytes(const QList<ModelFile>& files) const
{
    return m_models && std::any_of(files.begin(), files.end(), [this](const ModelFile& file) {
               return m_models->isInstalled(file) || m_models->receivedBytes(file) > 0;
           });
}

ModelState Intelligence::stateAfter(const std::exception_ptr& error, const QList<ModelFile>& files) const
{
    if (allInstalled(files))
        return ModelState::installed();
    const bool kept = keepsBytes(files);
    try {
        std::rethrow_exception(error);
    } catch (const ModelStore::Failure& failure) {
        switch (failure.reason) {
        case Reason::notEnoughSpace:
            // A disk that filled during the transfer keeps what was written before: the next
            // download, with room again, goes on from it.
            return ModelState::failed(ModelState::Problem::diskFull(
                std::max(failure.missing, m_models ? m_models->missingBytes(files) : 0), kept));
        case Reason::corrupted:
            return ModelState::failed(ModelState::Problem::corrupted(kept));
        case Reason::noConnection:
            return ModelState::failed(ModelState::Problem::noConnection(kept));
        case Reason::refused:
            return ModelState::failed(ModelState::Problem::refused(kept));
        case Reason::unreachable:
        case Reason::inProgress:
        case Reason::notWritten:
            break;
        }
    } catch (...) {
        // A stop, or anything else: the transfer did not end.
    }
    return ModelState::failed(ModelState::Problem::interrupted(kept));
}

void Intelligence::downloadModel()
{
    // Gigabytes this processor could not run: nothing to fetch.
    if (!canRunModels())
        return;
    if (!m_models) {
        setModelState(ModelState::failed(ModelState::Problem::interrupted(false)));
        return;
    }
    if (!m_modelState.is(ModelState::Kind::missing) && !m_modelState.is(ModelState::Kind::failed))
        return;
    setModelState(ModelState::downloading(0));
    m_downloads.start([this, store = *m_models, file = m_settings.embedding, stop = m_stop.get_token()] {
        const auto progress = [this](double fraction) {
            later([this, fraction] {
                if (m_modelState.is(ModelState::Kind::downloading) && m_modelState.fraction < fraction)
                    setModelState(ModelState::downloading(fraction));
            });
        };
        const auto verifying = [this] { later([this] { setModelState(ModelState::verifying()); }); };
        std::exception_ptr error;
        try {
            store.ensure(file, progress, verifying, stop);
        } catch (...) {
            error = std::current_exception();
        }
        later([this, error] { finishModel(error); });
    });
}

void Intelligence::finishModel(const std::exception_ptr& error)
{
    setModelState(error ? stateAfter(error, {m_settings.embedding}) : ModelState::installed());
    emit modelDownloadFinished(m_modelState.is(ModelState::Kind::installed));
}

void Intelligence::downloadPack()
{
    // Gigabytes this processor could not run: nothing to fetch.
    if (!canRunModels())
        return;
    if (!m_models) {
        setPackState(ModelState::failed(ModelState::Problem::interrupted(false)));
        return;
    }
    if (!m_packState.is(ModelState::Kind::missing) && !m_packState.is(ModelState::Kind::failed))
        return;
    setPackState(ModelState::downloading(0));
    m_downloads.start([this, store = *m_models, files = m_settings.pack, stop = m_stop.get_token()] {
        std::exception_ptr error;
        try {
            if (const qint64 missing = store.missingBytes(files); missing > 0)
                throw ModelStore::Failure::notEnoughSpace(missing);
            const double total = double(sizeOf(files));
            qint64 done = 0;
            for (const ModelFile& file : files) {
                const auto progress = [this, total, done, size = file.size](double fraction) {
                    const double value = (double(done) + fraction * double(size)) / total;
                    later([this, value] {
                        if (m_packState.is(ModelState::Kind::downloading) && m_packState.fraction < value)
                            setPackState(ModelState::downloading(value));
                    });
                };
                const auto verifying = [this] { later([this] { setPackState(ModelState::verifying()); }); };
                store.ensure(file, progress, verifying, stop);
                done += file.size;
                later([this, value = double(done) / total] { setPackState(ModelState::downloading(value)); });
            }
        } catch (...) {
            error = std::current_exception();
        }
        later([this, error] { finishPack(error); });
    });
}

void Intelligence::finishPack(const std::exception_ptr& error)
{
    setPackState(error ? stateAfter(error, m_settings.pack) : ModelState::installed());
    emit packDownloadFinished(m_packState.is(ModelState::Kind::installed));
}

void Intelligence::refreshStates()
{
    if (m_modelState.is(ModelState::Kind::installed) && !allInstalled({m_settings.embedding}))
        setModelState(ModelState::missing());
    if (m_packState.is(ModelState::Kind::installed) && !isPackInstalled())
        setPackState(ModelState::missing());
}

void Intelligence::checkDamaged(const ModelFile& file) const
{
    // The pool of model work ends with the controller, so it is still there to hear the result.
    if (m_models && m_models->removeIfDamaged(file))
        QMetaObject::invokeMethod(const_cast<Intelligence*>(this), &Intelligence::refreshStates,
                                  Qt::QueuedConnection);
}

void Intelligence::checkUnreadable(const AssistantClient::Failure& failure, const Path& model) const
{
    if (failure.kind() == AssistantClient::Failure::Kind::failed &&
        failure.text() == QStringLiteral("model unreadable: ") + model)
        checkDamaged(m_settings.embedding);
}

void Intelligence::removePack()
{
    if (!m_models || m_packState.is(ModelState::Kind::downloading) ||
        m_packState.is(ModelState::Kind::verifying))
        return;
    for (const ModelFile& file : m_settings.pack)
        QFile::remove(m_models->url(file));
    setPackState(ModelState::missing());
}

bool Intelligence::isModelPartlyDownloaded() const
{
    return m_models && !m_models->isInstalled(m_settings.embedding) &&
           m_models->receivedBytes(m_settings.embedding) > 0;
}

bool Intelligence::isPackInstalled() const
{
    return allInstalled(m_settings.pack);
}

QList<Path> Intelligence::packFileURLs() const
{
    QList<Path> paths;
    if (!isPackInstalled())
        return paths;
    for (const ModelFile& file : m_settings.pack)
        paths.append(m_models->url(file));
    return paths;
}

std::optional<Path> Intelligence::embeddingPath() const
{
    if (!allInstalled({m_settings.embedding}))
        return std::nullopt;
    return m_models->url(m_settings.embedding);
}

std::optional<Intelligence::PhraseVectors> Intelligence::phraseVectors(std::stop_token stop) const
{
    const std::optional<Path> model = embeddingPath();
    if (!model)
        return std::nullopt;
    return [client = m_settings.client, model = *model, stop = std::move(stop),
            end = m_stop.get_token()](const QStringList& phrases, std::stop_token call) {
        QStringList queries;
        queries.reserve(phrases.size());
        for (const QString& phrase : phrases)
            queries.append(EmbeddingPrompt::classificationQuery(phrase));
        std::stop_source stopped;
        const std::stop_callback byCall(call, [&stopped] { stopped.request_stop(); });
        const std::stop_callback byCaller(stop, [&stopped] { stopped.request_stop(); });
        const std::stop_callback byEnd(end, [&stopped] { stopped.request_stop(); });
        return client.textVectors(queries, model, stopped.get_token());
    };
}

QFuture<std::optional<QList<Path>>> Intelligence::rank(const QList<Path>& files, const QString& query,
                                                       std::stop_token stop) const
{
    const std::optional<Path> model = embeddingPath();
    if (!model)
        return QtFuture::makeReadyFuture(std::optional<QList<Path>>());
    const auto work = [this, client = m_settings.client, digest = m_settings.embedding.sha256, model = *model,
                       pack = packFileURLs(), cache = m_cache, files, query, stop = std::move(stop),
                       end = m_stop.get_token()]() -> std::optional<QList<Path>> {
        // Stopped by the caller, or by the controller's end.
        std::stop_source stopped;
        const std::stop_callback byCaller(stop, [&stopped] { stopped.request_stop(); });
        const std::stop_callback byEnd(end, [&stopped] { stopped.request_stop(); });
        const auto embedder =
            std::make_shared<const Embedder>(client, digest, model, pack, stopped.get_token());
        const QList<Path> head = files.first(std::min<qsizetype>(files.size(), SearchRanking::limit));
        const QList<Path> tail = files.sliced(head.size());
        try {
            QList<QList<float>> vectors;
            if (cache) {
                const auto embed = [&embedder](const QList<Path>& some) { return embedder->files(some); };
                const VectorMatrix matrix = cache->vectors(head, embedder->identity(), embed);
                vectors.reserve(qsizetype(matrix.size()));
                for (size_t row = 0; row < matrix.size(); ++row)
                    vectors.append(QList<float>(matrix[row].begin(), matrix[row].end()));
            } else {
                vectors = embedder->files(head).vectors;
            }
            const std::vector<Vector> queries = embedder->texts({EmbeddingPrompt::searchQuery(query)});
            if (queries.empty())
                return std::nullopt;
            const QList<float> queryVector(queries.front().begin(), queries.front().end());
            return SearchRanking::rank(head, vectors, queryVector) + tail;
        } catch (const AssistantClient::Failure& failure) {
            checkUnreadable(failure, model);
            return std::nullopt;
        } catch (...) {
            return std::nullopt;
        }
    };
    return QtConcurrent::run(&m_modelWork, work);
}

ContentNamer Intelligence::contentNamer() const
{
    const QStringList languages = m_settings.localizations ? m_settings.localizations() : QStringList();
    const QString language = languages.isEmpty() || languages.constFirst().isEmpty() ? QStringLiteral("fr")
                                                                                     : languages.constFirst();
    // A pack file the service cannot load is checked on the pool of model work (its digest takes a
    // while), from the controller's thread, which the namer's may outlive.
    const auto unreadable = [this, relay = m_relay](const Path& packFile) {
        relay->post([this, packFile] {
            for (const ModelFile& file : m_settings.pack) {
                if (m_models && m_models->url(file) == packFile)
                    m_modelWork.start([this, file] { checkDamaged(file); });
            }
        });
    };
    return ContentNamer(packFileURLs(), m_settings.client, language, m_settings.systemModel, unreadable);
}

std::shared_ptr<DestinationStore> Intelligence::destinationStore() const
{
    QMutexLocker lock(&m_destinationsMutex);
    if (!m_destinations) {
        m_destinations.emplace();
        if (m_settings.directory) {
            try {
                *m_destinations = std::make_shared<DestinationStore>(*m_settings.directory +
                                                                     QStringLiteral("/dossiers.sqlite"));
            } catch (const std::exception&) {
                // Stays absent: the usual sorting reports the store unreadable.
            }
        }
    }
    return *m_destinations;
}

UsualSorting Intelligence::usualSorting(std::stop_token stop) const
{
    const std::optional<Path> model = embeddingPath();
    if (!model)
        throw Unavailable(Unavailable::Reason::modelMissing);
    const std::shared_ptr<DestinationStore> store = destinationStore();
    if (!store)
        throw Unavailable(Unavailable::Reason::storeUnreadable);
    QList<Destination> destinations;
    try {
        destinations = store->all();
    } catch (const std::exception&) {
        throw Unavailable(Unavailable::Reason::storeUnreadable);
    }
    if (destinations.isEmpty())
        throw Unavailable(Unavailable::Reason::noDestination);
    // The embedder's token is stopped by the caller or by the controller's end; it keeps the
    // callbacks that tie the two to it as long as it lives.
    struct Stopped
    {
        std::stop_source source;
        std::optional<std::stop_callback<std::function<void()>>> byCaller, byEnd;
        std::optional<Embedder> embedder;
    };
    auto stopped = std::make_shared<Stopped>();
    const auto stopAll = [source = stopped->source]() mutable { source.request_stop(); };
    stopped->byCaller.emplace(std::move(stop), stopAll);
    stopped->byEnd.emplace(m_stop.get_token(), stopAll);
    stopped->embedder.emplace(m_settings.client, m_settings.embedding.sha256, *model, packFileURLs(),
                              stopped->source.get_token());
    std::shared_ptr<const Embedder> embedder(stopped, &*stopped->embedder);
    return UsualSorting(destinations, std::move(embedder), m_cache);
}

QFuture<std::optional<QHash<Path, UsualSuggestion>>>
Intelligence::usualSuggestions(UsualSorting sorting, const QList<Path>& files) const
{
    const auto work = [this, sorting = std::move(sorting), files,
                       model = embeddingPath()]() -> std::optional<QHash<Path, UsualSuggestion>> {
        try {
            return sorting.suggestions(files);
        } catch (const AssistantClient::Failure& failure) {
            if (model)
                checkUnreadable(failure, *model);
        } catch (...) {
        }
        return std::nullopt;
    };
    return QtConcurrent::run(&m_modelWork, work);
}

QString Intelligence::reasonText(const UsualSuggestion& suggestion, const QList<Destination>& destinations)
{
    const bool known = suggestion.destination >= 0 && suggestion.destination < destinations.size();
    const QString name = known ? destinations[suggestion.destination].name() : QString();
    switch (suggestion.reason) {
    case UsualSuggestion::Reason::photo:
        return tr("%1 reçoit les photos").arg(name);
    case UsualSuggestion::Reason::screenshot:
        return tr("%1 reçoit les captures d'écran").arg(name);
    case UsualSuggestion::Reason::examples:
        return tr("Ressemble aux fichiers déjà dans %1").arg(name);
    case UsualSuggestion::Reason::description:
        break;
    }
    if (known && !destinations[suggestion.destination].description.isEmpty())
        return tr("Correspond à la description de %1").arg(name);
    return tr("Correspond au nom de %1").arg(name);
}

} // namespace quorvane
