#include "LlamaEngine.h"

#include "ChatTemplate.h"
#include "ChatTemplateProcess.h"
#include "EngineError.h"
#include "MediaInput.h"
#include "core/Paths.h"
#include "intelligence/assistant/AssistantEndpoint.h"
#include "intelligence/assistant/EmbeddingPrompt.h"
#include "intelligence/extraction/MediaDescriber.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <llama.h>
#include <mtmd-helper.h>
#include <mtmd.h>
#include <mutex>
#include <unicode/uloc.h>
#include <vector>

namespace quorvane {

namespace {

// llama.cpp reports every step of its work; only errors reach the service's error output.
void quiet(ggml_log_level level, const char* text, void*)
{
    if (level == GGML_LOG_LEVEL_ERROR)
        std::fputs(text, stderr);
}

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        llama_log_set(quiet, nullptr);
        mtmd_helper_log_set(quiet, nullptr);
        llama_backend_init();
    });
}

struct FreeModel
{
    void operator()(llama_model* model) const { llama_model_free(model); }
};
struct FreeContext
{
    void operator()(llama_context* context) const { llama_free(context); }
};
struct FreeProjector
{
    void operator()(mtmd_context* projector) const { mtmd_free(projector); }
};
struct FreeSampler
{
    void operator()(llama_sampler* sampler) const { llama_sampler_free(sampler); }
};
struct FreeChunks
{
    void operator()(mtmd_input_chunks* chunks) const { mtmd_input_chunks_free(chunks); }
};
struct FreeBitmap
{
    void operator()(mtmd_bitmap* bitmap) const { mtmd_bitmap_free(bitmap); }
};
using Model = std::unique_ptr<llama_model, FreeModel>;
using Context = std::unique_ptr<llama_context, FreeContext>;
using Projector = std::unique_ptr<mtmd_context, FreeProjector>;
using Bitmap = std::unique_ptr<mtmd_bitmap, FreeBitmap>;

Model loadModel(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw EngineError(QStringLiteral("model missing: ") + path);
    llama_model_params params = llama_model_default_params();
    params.n_gpu_layers = 0;
    Model model(llama_model_load_from_file(QFile::encodeName(path).constData(), params));
    if (!model)
        throw EngineError(QStringLiteral("model unreadable: ") + path);
    return model;
}

// The models' computation asks this between two steps of its graph whether to give up.
bool stopRequested(void* stop)
{
    return static_cast<const std::stop_token*>(stop)->stop_requested();
}

Context makeContext(llama_model* model, int threads, bool embeddings, uint32_t size, uint32_t batch,
                    const std::stop_token* stop,
                    enum llama_pooling_type pooling = LLAMA_POOLING_TYPE_UNSPECIFIED)
{
    llama_context_params params = llama_context_default_params();
    const int trained = llama_model_n_ctx_train(model);
    params.n_ctx = trained > 0 ? std::min<uint32_t>(size, uint32_t(trained)) : size;
    params.n_batch = std::min(batch, params.n_ctx);
    params.n_ubatch = params.n_batch;
    params.n_seq_max = 1;
    params.n_threads = threads;
    params.n_threads_batch = threads;
    params.embeddings = embeddings;
    params.pooling_type = pooling;
    params.no_perf = true;
    params.abort_callback = stopRequested;
    params.abort_callback_data = const_cast<std::stop_token*>(stop);
    Context context(llama_init_from_model(model, params));
    if (!context)
        throw EngineError(QStringLiteral("model context not created"));
    return context;
}

std::vector<llama_token> tokenize(const llama_vocab* vocab, const QByteArray& text, bool parseSpecial)
{
    const int32_t needed =
        llama_tokenize(vocab, text.constData(), int32_t(text.size()), nullptr, 0, true, parseSpecial);
    std::vector<llama_token> tokens(std::size_t(needed < 0 ? -needed : needed));
    const int32_t count = llama_tokenize(vocab, text.constData(), int32_t(text.size()), tokens.data(),
                                         int32_t(tokens.size()), true, parseSpecial);
    if (count < 0)
        throw EngineError(QStringLiteral("text not tokenized"));
    tokens.resize(std::size_t(count));
    return tokens;
}

// The name of a language as French writes it ("anglais" for "en"), "français" when unknown.
QString frenchLanguageName(const QString& code)
{
    UChar buffer[64];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        uloc_getDisplayLanguage(code.toUtf8().constData(), "fr", buffer, int32_t(std::size(buffer)), &status);
    const QString name = U_SUCCESS(status) && length > 0 ? QString::fromUtf16(buffer, length) : QString();
    return name.isEmpty() || name == code ? QStringLiteral("français") : name;
}

QString nameInstructions(const QString& language)
{
    return QStringLiteral("Tu proposes un nom de fichier en ") + frenchLanguageName(language) +
           QStringLiteral(
               ", court (2 à 6 mots), qui dit ce que contient le fichier. Réponds seulement par le "
               "nom, sans extension, sans guillemets, sans explication.");
}

const QString describeInstructions =
    QStringLiteral("Tu décris en une ou deux phrases, en français, ce que montre l'image.");
const QString transcribeInstructions =
    QStringLiteral("Tu écris mot pour mot ce qui est dit dans l'enregistrement, sans rien ajouter.");

enum class Media
{
    none,
    image,
    sound,
};

Media mediaOf(const QString& path)
{
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    if (type.startsWith(QLatin1String("image/")))
        return Media::image;
    if (type.startsWith(QLatin1String("audio/")))
        return Media::sound;
    return Media::none;
}

} // namespace

struct LlamaEngine::State
{
    int threads;
    FileText fileText;
    // The token of the call under way, which the contexts' abort callback reads.
    std::stop_token stop;

    void checkStop() const
    {
        if (stop.stop_requested())
            throw EngineError(cancelled());
    }

    QString embeddingPath;
    Model embedding;
    Context embeddingContext;

    QString languagePath;
    Model language;
    Context languageContext;
    QString projectorPath;
    Projector projector;
    std::unique_ptr<ChatTemplateProcess> templates;

    void loadEmbedding(const QString& path)
    {
        if (embedding && path == embeddingPath)
            return;
        embeddingContext.reset();
        embedding.reset();
        embeddingPath.clear();
        Model model = loadModel(path);
        Context context = makeContext(model.get(), threads, true, 2048, 2048, &stop);
        if (llama_pooling_type(context.get()) == LLAMA_POOLING_TYPE_NONE) {
            context.reset();
            context = makeContext(model.get(), threads, true, 2048, 2048, &stop, LLAMA_POOLING_TYPE_MEAN);
        }
        embedding = std::move(model);
        embeddingContext = std::move(context);
        embeddingPath = path;
    }

    QList<float> embed(const QString& text)
    {
        llama_context* context = embeddingContext.get();
        std::vector<llama_token> tokens =
            tokenize(llama_model_get_vocab(embedding.get()), text.toUtf8(), false);
        tokens.resize(std::min<std::size_t>(tokens.size(), llama_n_batch(context)));
        if (tokens.empty())
            throw EngineError(QStringLiteral("text without tokens"));
        if (llama_memory_t memory = llama_get_memory(context))
            llama_memory_clear(memory, true);
        llama_batch batch = llama_batch_init(int32_t(tokens.size()), 0, 1);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            batch.token[i] = tokens[i];
            batch.pos[i] = llama_pos(i);
            batch.n_seq_id[i] = 1;
            batch.seq_id[i][0] = 0;
            batch.logits[i] = 1;
        }
        batch.n_tokens = int32_t(tokens.size());
        const int32_t status =
            llama_get_memory(context) ? llama_decode(context, batch) : llama_encode(context, batch);
        llama_batch_free(batch);
        checkStop();
        const float* pooled = status == 0 ? llama_get_embeddings_seq(context, 0) : nullptr;
        if (!pooled)
            throw EngineError(QStringLiteral("embedding failed"));
        const int dimensions = llama_model_n_embd_out(embedding.get());
        double squares = 0;
        for (int i = 0; i < dimensions; ++i)
            squares += double(pooled[i]) * pooled[i];
        const double scale = squares > 0 ? 1.0 / std::sqrt(squares) : 1.0;
        QList<float> vector(dimensions);
        for (int i = 0; i < dimensions; ++i)
            vector[i] = float(pooled[i] * scale);
        return vector;
    }

    void loadLanguage(const QStringList& pack)
    {
        if (pack.isEmpty())
            throw EngineError(QStringLiteral("no understanding model"));
        const QString path = pack.first(), projectorFile = pack.value(1);
        if (!language || path != languagePath) {
            projector.reset();
            projectorPath.clear();
            languageContext.reset();
            language.reset();
            languagePath.clear();
            Model model = loadModel(path);
            languageContext = makeContext(model.get(), threads, false, 4096, 512, &stop);
            language = std::move(model);
            languagePath = path;
        }
        if (projectorFile != projectorPath || (!projectorFile.isEmpty() && !projector)) {
            projector.reset();
            projectorPath.clear();
            if (!projectorFile.isEmpty()) {
                if (!QFileInfo(projectorFile).isFile())
                    throw EngineError(QStringLiteral("projector missing: ") + projectorFile);
                mtmd_context_params params = mtmd_context_params_default();
                params.use_gpu = false;
                params.print_timings = false;
                params.warmup = false;
                params.n_threads = threads;
                projector.reset(mtmd_init_from_file(QFile::encodeName(projectorFile).constData(),
                                                    language.get(), params));
                if (!projector)
                    throw EngineError(QStringLiteral("projector unreadable: ") + projectorFile);
            }
            projectorPath = projectorFile;
        }
    }

    bool canRead(Media media) const
    {
        return projector && ((media == Media::image && mtmd_support_vision(projector.get())) ||
                             (media == Media::sound && mtmd_support_audio(projector.get())));
    }

    // The conversation in the model's own chat format: the instructions, then the user's message,
    // through the template the model carries. libllama formats the templates it recognises among the
    // formats it knows; any other is rendered as the Jinja text it is (ChatTemplate), in a process of
    // its own that bounds the time and memory it takes (ChatTemplateProcess). A model without
    // a template, or whose template does not render, gets no prompt (a guessed format makes an
    // instructed model answer beside the point) but an EngineError saying why.
    QByteArray prompt(const QString& instructions, const QString& message)
    {
        const char* source = llama_model_chat_template(language.get(), nullptr);
        if (!source)
            throw EngineError(noChatTemplate());
        const QByteArray system = instructions.toUtf8(), user = message.toUtf8();
        const llama_chat_message messages[] = {{"system", system.constData()}, {"user", user.constData()}};
        std::vector<char> buffer(std::size_t(system.size() + user.size()) * 2 + 512);
        int32_t length =
            llama_chat_apply_template(source, messages, 2, true, buffer.data(), int32_t(buffer.size()));
        if (length > int32_t(buffer.size())) {
            buffer.resize(std::size_t(length));
            length =
                llama_chat_apply_template(source, messages, 2, true, buffer.data(), int32_t(buffer.size()));
        }
        if (length > 0)
            return QByteArray(buffer.data(), length);
        const llama_vocab* vocab = llama_model_get_vocab(language.get());
        const auto tokenText = [vocab](llama_token token) {
            return token == LLAMA_TOKEN_NULL ? QByteArray() : QByteArray(llama_vocab_get_text(vocab, token));
        };
        const ChatTemplate::Tokens tokens{tokenText(llama_vocab_bos(vocab)),
                                          tokenText(llama_vocab_eos(vocab))};
        QByteArray rendered = templates->render(source, tokens, instructions, message, stop);
        // Templates write the beginning-of-text token themselves; the tokenizer adds it already.
        if (llama_vocab_get_add_bos(vocab) && !tokens.bos.isEmpty() && rendered.startsWith(tokens.bos))
            rendered.remove(0, tokens.bos.size());
        return rendered;
    }

    // Feeds the prompt, with the image or sound at the media marker when there is one.
    void feed(const QByteArray& prompt, const mtmd_bitmap* media)
    {
        llama_context* context = languageContext.get();
        llama_memory_clear(llama_get_memory(context), true);
        if (!media) {
            std::vector<llama_token> tokens = tokenize(llama_model_get_vocab(language.get()), prompt, true);
            const std::size_t room = llama_n_ctx(context) - std::size_t(nameTokens) - 1;
            if (tokens.size() > room)
                tokens.resize(room);
            const std::size_t batch = llama_n_batch(context);
            for (std::size_t at = 0; at < tokens.size(); at += batch) {
                const int32_t count = int32_t(std::min(batch, tokens.size() - at));
                if (llama_decode(context, llama_batch_get_one(tokens.data() + at, count)) != 0) {
                    checkStop();
                    throw EngineError(QStringLiteral("the understanding model failed on the text"));
                }
            }
            return;
        }
        const std::unique_ptr<mtmd_input_chunks, FreeChunks> chunks(mtmd_input_chunks_init());
        const mtmd_input_text text{prompt.constData(), std::size_t(prompt.size()), true, true};
        const mtmd_bitmap* bitmaps[] = {media};
        if (mtmd_tokenize(projector.get(), chunks.get(), &text, bitmaps, 1) != 0)
            throw EngineError(QStringLiteral("media not tokenized"));
        llama_pos past = 0;
        if (mtmd_helper_eval_chunks(projector.get(), context, chunks.get(), 0, 0,
                                    int32_t(llama_n_batch(context)), true, &past) != 0) {
            checkStop();
            throw EngineError(QStringLiteral("the understanding model failed on the media"));
        }
    }

    // The image or sound of a file as the projector takes it, read within MediaInput's bounds: a
    // picture of any format the image readers read, reduced; the first seconds of any sound FFmpeg
    // decodes. None when it cannot be read or is out of bounds.
    Bitmap mediaBitmap(const QString& file, Media media) const
    {
        if (media == Media::image) {
            const std::optional<QImage> picture = MediaInput::picture(file, MediaInput::largestSide, stop);
            checkStop();
            return picture ? bitmapOf(*picture) : Bitmap();
        }
        if (media == Media::sound) {
            const std::optional<std::vector<float>> samples =
                MediaInput::sound(file, mtmd_get_audio_sample_rate(projector.get()), stop);
            checkStop();
            return samples ? Bitmap(mtmd_bitmap_init_from_audio(samples->size(), samples->data())) : Bitmap();
        }
        return {};
    }

    // The picture as the projector takes it: RGB, at most MediaInput::largestSide on a side.
    static Bitmap bitmapOf(const QImage& image)
    {
        if (image.isNull())
            return {};
        QImage rgb = image.width() > MediaInput::largestSide || image.height() > MediaInput::largestSide
                         ? image.scaled(MediaInput::largestSide, MediaInput::largestSide, Qt::KeepAspectRatio,
                                        Qt::SmoothTransformation)
                         : image;
        rgb.convertTo(QImage::Format_RGB888);
        const qsizetype row = qsizetype(rgb.width()) * 3;
        QByteArray pixels(row * rgb.height(), Qt::Uninitialized);
        for (int y = 0; y < rgb.height(); ++y)
            std::copy_n(rgb.constScanLine(y), row, pixels.data() + y * row);
        return Bitmap(mtmd_bitmap_init(uint32_t(rgb.width()), uint32_t(rgb.height()),
                                       reinterpret_cast<const unsigned char*>(pixels.constData())));
    }

    // Greedy continuation of what was fed, up to `limit` tokens or the end of the turn.
    QString continuation(int limit)
    {
        llama_context* context = languageContext.get();
        const llama_vocab* vocab = llama_model_get_vocab(language.get());
        const std::unique_ptr<llama_sampler, FreeSampler> sampler(
            llama_sampler_chain_init(llama_sampler_chain_default_params()));
        llama_sampler_chain_add(sampler.get(), llama_sampler_init_greedy());
        QByteArray text;
        for (int i = 0; i < limit; ++i) {
            llama_token token = llama_sampler_sample(sampler.get(), context, -1);
            if (llama_vocab_is_eog(vocab, token))
                break;
            char piece[256];
            const int32_t length = llama_token_to_piece(vocab, token, piece, sizeof piece, 0, false);
            if (length > 0)
                text.append(piece, length);
            if (i + 1 < limit && llama_decode(context, llama_batch_get_one(&token, 1)) != 0)
                break;
        }
        checkStop();
        return QString::fromUtf8(text);
    }

    // The file's text as the service reads it (LlamaEngine::text), under the call's token.
    QString text(const QStringList& pack, const QString& file);

    // The model's answer to the instructions about a text, or about an image or sound.
    QString ask(const QString& instructions, const QString& message, const mtmd_bitmap* media, int limit)
    {
        const QString withMarker =
            media ? QString::fromUtf8(mtmd_default_marker()) + QLatin1Char('\n') + message : message;
        feed(prompt(instructions, withMarker), media);
        return continuation(limit);
    }
};

namespace {

// The understanding model as the text extraction's describer of images and sound. Its failures
// count as no answer, so the extraction goes on with its own means.
class ProjectorDescriber final : public MediaDescriber
{
public:
    explicit ProjectorDescriber(LlamaEngine::State& engine)
        : m_engine(engine)
    {
    }

    std::optional<QString> describe(const QImage& image) const override
    {
        m_engine.checkStop();
        if (!m_engine.canRead(Media::image) || image.isNull())
            return std::nullopt;
        const Bitmap bitmap = LlamaEngine::State::bitmapOf(image);
        return answer(describeInstructions, bitmap.get());
    }

    std::optional<QString> transcribe(const Path& file) const override
    {
        if (!m_engine.canRead(Media::sound))
            return std::nullopt;
        const Bitmap bitmap = m_engine.mediaBitmap(file, Media::sound);
        if (!bitmap || !mtmd_bitmap_is_audio(bitmap.get()))
            return std::nullopt;
        return answer(transcribeInstructions, bitmap.get());
    }

private:
    std::optional<QString> answer(const QString& instructions, const mtmd_bitmap* bitmap) const
    {
        if (!bitmap)
            return std::nullopt;
        try {
            return m_engine.ask(instructions, QString(), bitmap, 64).trimmed();
        } catch (const EngineError&) {
            m_engine.checkStop(); // a stopped call ends here, not in the extraction's own means
            return std::nullopt;
        }
    }

    LlamaEngine::State& m_engine;
};

} // namespace

LlamaEngine::LlamaEngine(int threads, FileText fileText, QString templateRenderer)
    : m(std::make_unique<State>())
{
    initialiseOnce();
    m->threads = std::max(1, threads);
    m->fileText = std::move(fileText);
    m->templates = std::make_unique<ChatTemplateProcess>(
        templateRenderer.isEmpty() ? AssistantEndpoint::program() : std::move(templateRenderer));
}

LlamaEngine::~LlamaEngine() = default;

LlamaEngine::Vectors LlamaEngine::textVectors(const QString& model, const QStringList& texts,
                                              std::stop_token stop)
{
    m->stop = std::move(stop);
    m->checkStop();
    m->loadEmbedding(model);
    Vectors result;
    result.dimensions = llama_model_n_embd_out(m->embedding.get());
    for (const QString& text : texts) {
        m->checkStop();
        result.rows.append(m->embed(text));
    }
    return result;
}

QString LlamaEngine::text(const QStringList& pack, const QString& file, std::stop_token stop)
{
    m->stop = std::move(stop);
    return m->text(pack, file);
}

QString LlamaEngine::State::text(const QStringList& pack, const QString& file)
{
    checkStop();
    // A picture declaring more pixels than the budget is not read at all: it has no text, and is
    // embedded by its name.
    if (mediaOf(file) == Media::image && MediaInput::isOversizedPicture(file, stop))
        return {};
    std::shared_ptr<const MediaDescriber> describer;
    if (!pack.isEmpty() && mediaOf(file) != Media::none) {
        loadLanguage(pack);
        if (projector)
            describer = std::make_shared<ProjectorDescriber>(*this);
    }
    const QString body = fileText(file, textLimit, describer, stop);
    checkStop();
    return body;
}

LlamaEngine::Vectors LlamaEngine::fileVectors(const QString& model, const QStringList& pack,
                                              const QStringList& files, std::stop_token stop)
{
    m->stop = std::move(stop);
    m->checkStop();
    m->loadEmbedding(model);
    Vectors result;
    result.dimensions = llama_model_n_embd_out(m->embedding.get());
    for (int i = 0; i < files.size(); ++i) {
        const QString body = m->text(pack, files[i]);
        if (body.isEmpty())
            result.nameOnly.insert(i);
        result.rows.append(m->embed(EmbeddingPrompt::document(lastComponent(files[i]), body)));
    }
    return result;
}

std::optional<QString> LlamaEngine::name(const QStringList& pack, const QString& file,
                                         const QString& language, std::stop_token stop)
{
    m->stop = std::move(stop);
    m->checkStop();
    m->loadLanguage(pack);
    const QString instructions = nameInstructions(language);
    QString answer;
    const Media media = mediaOf(file);
    const Bitmap bitmap = m->canRead(media) ? m->mediaBitmap(file, media) : Bitmap();
    if (bitmap) {
        answer = m->ask(instructions, QStringLiteral("Nom du fichier : ") + lastComponent(file), bitmap.get(),
                        nameTokens);
    } else {
        const QString content = m->text(pack, file);
        if (content.isEmpty())
            return std::nullopt;
        answer =
            m->ask(instructions, QStringLiteral("Contenu du fichier :\n") + content, nullptr, nameTokens);
    }
    for (const QString& line : answer.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return std::nullopt;
}

} // namespace quorvane
