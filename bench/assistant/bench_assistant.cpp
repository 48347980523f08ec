// The cost of the assistant's protocol: the same work done by the engine in this process, and asked
// of the service through the client (a connection, the request and reply frames, the service's
// queue). Both sides compute on one thread with the same tiny models; the service is started once,
// before the first measure, and stays up between iterations.
#include "ChatTemplate.h"
#include "ChatTemplateProcess.h"
#include "LlamaEngine.h"
#include "TinyModels.h"
#include "intelligence/assistant/AssistantClient.h"
#include "intelligence/assistant/AssistantEndpoint.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

struct Fixture
{
    QTemporaryDir dir;
    QString embedding = dir.filePath("embedding.gguf");
    QString language = dir.filePath("language.gguf");
    QString note = dir.filePath("note.txt");
    QStringList texts;

    Fixture()
    {
        qputenv("QUORVANE_ASSISTANT_THREADS", "1");
        qputenv("QUORVANE_ASSISTANT_IDLE_SECONDS", "30");
        test::TinyModels::writeEmbedding(embedding);
        test::TinyModels::writeLanguage(language);
        QFile file(note);
        if (file.open(QIODevice::WriteOnly))
            file.write("Facture d'électricité de janvier : 84 euros, à payer avant le 15 février.");
        for (int i = 0; i < 100; ++i)
            texts.append(
                QStringLiteral("title: document %1 | text: relevé de compte du mois %1, solde créditeur")
                    .arg(i));
    }

    AssistantClient client() const
    {
        return AssistantClient(AssistantEndpoint::connector(dir.filePath("run")), {});
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void textsInProcess(benchmark::State& state)
{
    LlamaEngine engine(1);
    engine.textVectors(fixture().embedding, {"warm-up"});
    const QStringList texts = fixture().texts.first(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.textVectors(fixture().embedding, texts));
}

void textsThroughService(benchmark::State& state)
{
    const AssistantClient client = fixture().client();
    client.textVectors({"warm-up"}, fixture().embedding);
    const QStringList texts = fixture().texts.first(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(client.textVectors(texts, fixture().embedding));
}

void nameInProcess(benchmark::State& state)
{
    LlamaEngine engine(1);
    engine.name({fixture().language}, fixture().note, "fr");
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.name({fixture().language}, fixture().note, "fr"));
}

void nameThroughService(benchmark::State& state)
{
    const AssistantClient client = fixture().client();
    client.name(fixture().note, {fixture().language}, "fr");
    for (auto _ : state)
        benchmark::DoNotOptimize(client.name(fixture().note, {fixture().language}, "fr"));
}

// A chat template that libllama does not recognise, rendered by the Jinja engine in this process,
// and by the service's rendering process, which bounds it (started before the first measure).
void templateInProcess(benchmark::State& state)
{
    const QByteArray source = test::TinyModels::turnTemplate().toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(ChatTemplate::render(source, {"<s>", "</s>"}, "Tu nommes.", "Une note."));
}

void templateThroughProcess(benchmark::State& state)
{
    ChatTemplateProcess process(AssistantEndpoint::program());
    const QByteArray source = test::TinyModels::turnTemplate().toUtf8();
    process.render(source, {"<s>", "</s>"}, "Tu nommes.", "Une note.");
    for (auto _ : state)
        benchmark::DoNotOptimize(process.render(source, {"<s>", "</s>"}, "Tu nommes.", "Une note."));
}

} // namespace

// 100 texts, and one text, where the exchange itself weighs most.
BENCHMARK(textsInProcess)->Arg(100)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(textsThroughService)->Arg(100)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(nameInProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(nameThroughService)->Unit(benchmark::kMillisecond);
BENCHMARK(templateInProcess)->Unit(benchmark::kMicrosecond);
BENCHMARK(templateThroughProcess)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
