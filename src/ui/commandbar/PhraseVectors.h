#pragma once

#include <QList>
#include <QStringList>
#include <functional>
#include <stop_token>

namespace quorvane {

// The embedding of short phrases as the command matcher asks for it: one vector per phrase, in the
// order of the phrases, all from the same model, each phrase embedded as a classification query.
// It blocks the calling thread, is called from worker threads, possibly several at once, and throws
// when the embedding fails; once the stop token is triggered it ends at once, throwing too.
using PhraseVectors = std::function<QList<QList<float>>(const QStringList& phrases, std::stop_token stop)>;

} // namespace quorvane
