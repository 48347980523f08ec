/*
 * Writes miniature GGUF model files (an embedding model, a language model, an image projector and
 * a sound projector) made of small seeded random weights, so they have a real layout but no
 * learned content. Each write function fills one Writer with keys and tensors, then saves it as
 * its last step. The two text models must add the vocabulary before their token tables, because
 * its size is a dimension of those tables. Random tensors draw from one generator per Writer, so
 * moving or resizing one changes the weights of those after it.
 */
#include "TinyModels.h"

#include <QFile>
#include <cstdio>
#include <ggml.h>
#include <gguf.h>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvane::test {

namespace {

// A GGUF file being put together: its keys and its tensors, written at the end.
class Writer
{
public:
    // The false is ggml's no_alloc: tensor data is allocated inside this 64 MiB pool, which is why
    // tensor() can write through t->data. The tensors of one file and ggml's own headers must fit
    // in it together.
    Writer()
        : m_gguf(gguf_init_empty())
    {
        ggml_init_params params{64 * 1024 * 1024, nullptr, false};
        m_tensors = ggml_init(params);
    }
    ~Writer()
    {
        gguf_free(m_gguf);
        ggml_free(m_tensors);
    }

    gguf_context* gguf() { return m_gguf; }

    void u32(const std::string& key, uint32_t value) { gguf_set_val_u32(m_gguf, key.c_str(), value); }
    void f32(const std::string& key, float value) { gguf_set_val_f32(m_gguf, key.c_str(), value); }
    void flag(const std::string& key, bool value) { gguf_set_val_bool(m_gguf, key.c_str(), value); }
    void floats(const std::string& key, const std::vector<float>& values)
    {
        gguf_set_arr_data(m_gguf, key.c_str(), GGUF_TYPE_FLOAT32, values.data(), values.size());
    }
    void str(const std::string& key, const std::string& value)
    {
        gguf_set_val_str(m_gguf, key.c_str(), value.c_str());
    }

    // A tensor of the shape (innermost first) filled with `value`, or with seeded random values in
    // [-scale, scale] when `value` is absent.
    void tensor(const std::string& name, std::vector<int64_t> shape, std::optional<float> value,
                float scale = 0.2f)
    {
        ggml_tensor* t = ggml_new_tensor(m_tensors, GGML_TYPE_F32, int(shape.size()), shape.data());
        ggml_set_name(t, name.c_str());
        auto* data = static_cast<float*>(t->data);
        // The generator is drawn from only when no value is given, so adding a constant tensor
        // leaves the later random weights unchanged.
        std::uniform_real_distribution<float> uniform(-scale, scale);
        for (int64_t i = 0; i < ggml_nelements(t); ++i)
            data[i] = value ? *value : uniform(m_random);
        // This registers the tensor's description and its data pointer, not a copy of the floats.
        // They are read when the file is written, so m_tensors must live until then.
        gguf_add_tensor(m_gguf, t);
    }
    void ones(const std::string& name, std::vector<int64_t> shape) { tensor(name, std::move(shape), 1.0f); }
    void random(const std::string& name, std::vector<int64_t> shape)
    {
        tensor(name, std::move(shape), std::nullopt);
    }

    // The keys of a projector of the type whose encoder of one block and two heads reads the
    // modality ("vision", "audio").
    void encoderKeys(const std::string& type, const std::string& modality, int64_t embd, int64_t ff,
                     int64_t out, float epsilon)
    {
        // With "vision" the keys start with "clip.vision.", while the flag below puts the modality
        // in the middle: "clip.has_vision_encoder".
        const std::string prefix = "clip." + modality + ".";
        str("general.architecture", "clip");
        str("clip.projector_type", type);
        flag("clip.has_" + modality + "_encoder", true);
        u32(prefix + "embedding_length", uint32_t(embd));
        // Two heads split the width between them, so embd must be even: 32 gives 16 per head.
        u32(prefix + "attention.head_count", 2);
        u32(prefix + "feed_forward_length", uint32_t(ff));
        u32(prefix + "block_count", 1);
        u32(prefix + "projection_dim", uint32_t(out));
        f32(prefix + "attention.layer_norm_epsilon", epsilon);
    }

    // One transformer block of a projector's encoder (attention and feed-forward, each after a
    // layer norm, every weight with its bias but the keys' when keyBias is false).
    void encoderBlock(const std::string& prefix, int64_t embd, int64_t ff, bool keyBias)
    {
        for (const char* name : {"attn_q", "attn_k", "attn_v", "attn_out"}) {
            random(prefix + name + ".weight", {embd, embd});
            // Wrapped in std::string because comparing two char pointers would compare addresses,
            // not letters.
            if (keyBias || std::string(name) != "attn_k")
                random(prefix + name + ".bias", {embd});
        }
        ones(prefix + "ln1.weight", {embd});
        tensor(prefix + "ln1.bias", {embd}, 0.0f);
        ones(prefix + "ln2.weight", {embd});
        tensor(prefix + "ln2.bias", {embd}, 0.0f);
        // Weight shapes read {input, output}, so a bias has the length of the second number: ff
        // after widening, embd after coming back.
        random(prefix + "ffn_up.weight", {embd, ff});
        random(prefix + "ffn_up.bias", {ff});
        random(prefix + "ffn_down.weight", {ff, embd});
        random(prefix + "ffn_down.bias", {embd});
    }

    // A sentencepiece vocabulary: the given words first, then <unk>, <s>, </s> and the 256 byte
    // tokens, so any text can be written with it.
    void vocabulary(const std::vector<std::string>& words)
    {
        // A token's id is its position here. With the nine words below, they take 0 to 8, <unk> is
        // 9, <s> 10, </s> 11 and the bytes 12 to 267, 268 tokens in total.
        std::vector<std::string> tokens(words);
        std::vector<int32_t> types(words.size(), 1);
        const uint32_t unknown = uint32_t(tokens.size());
        for (const char* special : {"<unk>", "<s>", "</s>"}) {
            tokens.push_back(special);
            // The token is already pushed, so size() - 1 is its own id. Only <unk> matches and
            // gets type 2 (unknown); <s> and </s> get 3 (control).
            types.push_back(tokens.size() - 1 == unknown ? 2 : 3);
        }
        for (int byte = 0; byte < 256; ++byte) {
            // A name such as <0x0A> takes six characters and the final zero, so eight bytes are
            // enough.
            char name[8];
            std::snprintf(name, sizeof name, "<0x%02X>", byte);
            tokens.push_back(name);
            types.push_back(6);
        }
        std::vector<float> scores(tokens.size(), 0.0f);
        // Filled only once tokens is complete: a later push_back could move the strings and leave
        // these pointers dangling.
        std::vector<const char*> texts;
        for (const std::string& token : tokens)
            texts.push_back(token.c_str());
        str("tokenizer.ggml.model", "llama");
        gguf_set_arr_str(m_gguf, "tokenizer.ggml.tokens", texts.data(), texts.size());
        gguf_set_arr_data(m_gguf, "tokenizer.ggml.scores", GGUF_TYPE_FLOAT32, scores.data(), scores.size());
        gguf_set_arr_data(m_gguf, "tokenizer.ggml.token_type", GGUF_TYPE_INT32, types.data(), types.size());
        u32("tokenizer.ggml.unknown_token_id", unknown);
        u32("tokenizer.ggml.bos_token_id", unknown + 1);
        u32("tokenizer.ggml.eos_token_id", unknown + 2);
        m_vocabulary = int64_t(tokens.size());
    }
    int64_t vocabularySize() const { return m_vocabulary; }

    // The false asks for the tensor data as well as the metadata. A file that can't be written
    // throws, so a test doesn't go on with a missing model.
    void write(const QString& path)
    {
        if (!gguf_write_to_file(m_gguf, QFile::encodeName(path).constData(), false))
            throw std::runtime_error("cannot write " + path.toStdString());
    }

private:
    gguf_context* m_gguf;
    ggml_context* m_tensors;
    // The fixed seed gives each Writer the same sequence again, so a file written twice by the
    // same build has the same weights.
    std::mt19937 m_random{29};
    int64_t m_vocabulary = 0;
};

// The ▁ is sentencepiece's mark for a space, so the first six entries begin a word and the last
// three don't.
const std::vector<std::string> words{"▁rapport", "▁facture", "▁photo", "▁de", "▁la", "▁le", "s", "e", "a"};

} // namespace

void TinyModels::writeEmbedding(const QString& path)
{
    const std::string arch = "gemma-embedding2";
    // head * heads must give the query width, 32 * 2 = 64. With a single key/value head shared by
    // both query heads, keys and values are only 32 wide.
    const int64_t embd = 64, head = 32, heads = 2, headsKv = 1, ff = 128, layers = 2, perLayer = 16;
    Writer w;
    w.str("general.architecture", arch);
    w.str("general.name", "quorvane tiny embedding");
    w.u32(arch + ".context_length", 512);
    w.u32(arch + ".embedding_length", embd);
    w.u32(arch + ".embedding_length_out", dimensions);
    w.u32(arch + ".embedding_length_per_layer_input", perLayer);
    w.u32(arch + ".block_count", layers);
    w.u32(arch + ".feed_forward_length", ff);
    w.u32(arch + ".attention.head_count", heads);
    w.u32(arch + ".attention.head_count_kv", headsKv);
    w.u32(arch + ".attention.key_length", head);
    w.u32(arch + ".attention.value_length", head);
    w.u32(arch + ".attention.sliding_window", 128);
    // Layer 0 looks through the sliding window, layer 1 at the whole text, as the real model mixes them.
    w.u32(arch + ".attention.sliding_window_pattern", 2);
    w.f32(arch + ".attention.layer_norm_rms_epsilon", 1e-6f);
    w.f32(arch + ".rope.freq_base", 10000.0f);
    w.u32(arch + ".pooling_type", 1); // mean
    w.vocabulary(words);

    w.random("token_embd.weight", {embd, w.vocabularySize()});
    // One projection serves both layers: 16 values for each of 2 layers makes 32 outputs.
    w.random("per_layer_model_proj.weight", {embd, perLayer * layers});
    w.ones("per_layer_proj_norm.weight", {perLayer});
    w.ones("output_norm.weight", {embd});
    // The output width must agree with the embedding_length_out key above, which uses the same
    // constant.
    w.random("output.weight", {embd, dimensions});
    for (int i = 0; i < layers; ++i) {
        const std::string b = "blk." + std::to_string(i) + ".";
        w.ones(b + "attn_norm.weight", {embd});
        w.random(b + "attn_q.weight", {embd, head * heads});
        w.random(b + "attn_k.weight", {embd, head * headsKv});
        w.random(b + "attn_v.weight", {embd, head * headsKv});
        w.random(b + "attn_output.weight", {head * heads, embd});
        // These norms apply to one head at a time, hence a length of 32 rather than 64.
        w.ones(b + "attn_q_norm.weight", {head});
        w.ones(b + "attn_k_norm.weight", {head});
        w.ones(b + "post_attention_norm.weight", {embd});
        w.ones(b + "ffn_norm.weight", {embd});
        w.random(b + "ffn_gate.weight", {embd, ff});
        w.random(b + "ffn_up.weight", {embd, ff});
        w.random(b + "ffn_down.weight", {ff, embd});
        w.ones(b + "post_ffw_norm.weight", {embd});
        // The per-layer input path narrows from 64 to 16 here, and proj widens it back to 64.
        w.random(b + "inp_gate.weight", {embd, perLayer});
        w.random(b + "proj.weight", {perLayer, embd});
        w.ones(b + "post_norm.weight", {embd});
        // A single factor of 1 leaves the layer's output unscaled.
        w.ones(b + "layer_output_scale.weight", {1});
    }
    w.write(path);
}

QString TinyModels::chatml()
{
    // The doubled backslash leaves \n for the template engine to interpret. A user message "a"
    // comes out as <|im_start|>user, a line break, then a<|im_end|> and a line break.
    return QStringLiteral(
        "{% for message in messages %}{{'<|im_start|>' + message['role'] + '\\n' + "
        "message['content'] + '<|im_end|>' + '\\n'}}{% endfor %}{% if add_generation_prompt "
        "%}{{ '<|im_start|>assistant\\n' }}{% endif %}");
}

QString TinyModels::turnTemplate()
{
    // The trim filter binds tighter than +, so it strips the message content only, not the markers
    // or the line break after the role. The template writes the bos token itself.
    return QStringLiteral("{{ bos_token }}{% for message in messages %}{{ '<|turn>' + message['role'] + "
                          "'\\n' + message['content'] | trim + '<turn|>\\n' }}{% endfor %}{% if "
                          "add_generation_prompt %}{{ '<|turn>model\\n' }}{% endif %}");
}

void TinyModels::writeLanguage(const QString& path, const QString& chatTemplate)
{
    const std::string arch = "llama";
    const int64_t embd = 64, head = 32, heads = 2, ff = 128, layers = 2;
    Writer w;
    w.str("general.architecture", arch);
    w.str("general.name", "quorvane tiny language");
    // An empty template leaves the key out of the file rather than storing an empty string.
    if (!chatTemplate.isEmpty())
        w.str("tokenizer.chat_template", chatTemplate.toStdString());
    w.u32(arch + ".context_length", 2048);
    w.u32(arch + ".embedding_length", embd);
    w.u32(arch + ".block_count", layers);
    w.u32(arch + ".feed_forward_length", ff);
    w.u32(arch + ".attention.head_count", heads);
    // As many key/value heads as query heads, so the four attention matrices of each block are
    // square, 64 by 64.
    w.u32(arch + ".attention.head_count_kv", heads);
    w.u32(arch + ".rope.dimension_count", head);
    w.f32(arch + ".attention.layer_norm_rms_epsilon", 1e-5f);
    w.vocabulary(words);

    w.random("token_embd.weight", {embd, w.vocabularySize()});
    w.ones("output_norm.weight", {embd});
    // Zero output weights make each logit 0 whatever the input, so the model favours no token and
    // its raw predictions don't depend on the random weights.
    w.tensor("output.weight", {embd, w.vocabularySize()}, 0.0f);
    for (int i = 0; i < layers; ++i) {
        const std::string b = "blk." + std::to_string(i) + ".";
        w.ones(b + "attn_norm.weight", {embd});
        w.random(b + "attn_q.weight", {embd, embd});
        w.random(b + "attn_k.weight", {embd, embd});
        w.random(b + "attn_v.weight", {embd, embd});
        w.random(b + "attn_output.weight", {embd, embd});
        w.ones(b + "ffn_norm.weight", {embd});
        w.random(b + "ffn_gate.weight", {embd, ff});
        w.random(b + "ffn_up.weight", {embd, ff});
        w.random(b + "ffn_down.weight", {ff, embd});
    }
    w.write(path);
}

void TinyModels::writeProjector(const QString& path)
{
    // The image side of 32 over a patch of 8 gives 4 patches each way, so 16 positions; change one
    // and the others must follow. The output width of 64 equals the tiny language model's
    // embedding length, as needed to feed it.
    const int64_t embd = 32, ff = 64, patch = 8, patches = 16, out = 64;
    Writer w;
    w.str("general.name", "quorvane tiny projector");
    w.encoderKeys("mlp", "vision", embd, ff, out, 1e-6f);
    w.u32("clip.vision.image_size", 32);
    w.u32("clip.vision.patch_size", patch);
    // Mean and deviation of 0.5 map pixel values from [0, 1] to [-1, 1]: (1 - 0.5) / 0.5 = 1.
    w.floats("clip.vision.image_mean", {0.5f, 0.5f, 0.5f});
    w.floats("clip.vision.image_std", {0.5f, 0.5f, 0.5f});

    w.random("v.patch_embd.weight", {patch, patch, 3, embd});
    w.random("v.position_embd.weight", {embd, patches});
    w.encoderBlock("v.blk.0.", embd, ff, true);
    w.random("mm.0.weight", {embd, out});
    w.random("mm.0.bias", {out});
    w.random("mm.2.weight", {out, out});
    w.random("mm.2.bias", {out});
    w.write(path);
}

void TinyModels::writeSoundProjector(const QString& path)
{
    // 1500 positions match Whisper's 30-second window: 3000 mel frames, halved by the second
    // convolution's stride.
    const int64_t embd = 32, ff = 64, mel = 16, positions = 1500, out = 64;
    Writer w;
    w.str("general.name", "quorvane tiny sound projector");
    w.encoderKeys("qwen2a", "audio", embd, ff, out, 1e-5f);
    w.u32("clip.audio.num_mel_bins", mel);

    // Two convolutions over time (kernel 3, the second of stride 2), as Whisper's.
    w.random("a.conv1d.1.weight", {3, mel, embd});
    // The leading 1 lets the bias broadcast over time, with one value per output channel.
    w.random("a.conv1d.1.bias", {1, embd});
    w.random("a.conv1d.2.weight", {3, embd, embd});
    w.random("a.conv1d.2.bias", {1, embd});
    w.random("a.position_embd.weight", {embd, positions});
    w.encoderBlock("a.blk.0.", embd, ff, false); // Whisper's keys have no bias
    w.ones("a.post_ln.weight", {embd});
    w.tensor("a.post_ln.bias", {embd}, 0.0f);
    w.random("mm.a.fc.weight", {embd, out});
    w.random("mm.a.fc.bias", {out});
    w.write(path);
}

} // namespace quorvane::test
