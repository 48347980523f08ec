#pragma once

#include <QString>

namespace quorvane::test {

// Model files small enough for the tests, written with ggml's own GGUF functions: the same layout
// as the real models, a few kilobytes of seeded random weights. Their answers mean nothing, but they
// go through the whole of the engine: tokenizer, graph, pooling, sampling.
struct TinyModels
{
    // An embedding model of the "gemma-embedding2" architecture (2 layers, mean pooling, vectors of
    // `dimensions` floats).
    static constexpr int dimensions = 32;
    static void writeEmbedding(const QString& path);
    // A language model of the "llama" architecture whose next token is always "▁rapport" (its output
    // weights are zero, so greedy sampling takes the first token of the vocabulary). It carries the
    // chat template given (a Jinja text, as real models do), none when it is empty.
    static void writeLanguage(const QString& path, const QString& chatTemplate = chatml());
    // A template libllama recognises (ChatML), and one in the turn format of the Gemma 4 models,
    // which it does not.
    static QString chatml();
    static QString turnTemplate();
    // A multimodal projector of the "mlp" type for that language model: 32 × 32 pixel images seen
    // as 16 patches by a one-layer vision encoder, projected to the language model's 64 dimensions.
    static void writeProjector(const QString& path);
    // A multimodal projector of the "qwen2a" type for that language model: sound at 16 kHz seen as
    // the 16-band mel spectrogram of 30-second pieces by a one-layer Whisper encoder, projected to
    // the language model's 64 dimensions.
    static void writeSoundProjector(const QString& path);
};

} // namespace quorvane::test
