#pragma once

// Every encoding setting of the video conversions, in one place.
//
// - Reduction ("compressée"): H.264 High profile in MPEG-4 with the index at the front, the longer
//   side at most `maxPixelSide` (never enlarged, even sides), 60 % of the source's video bit rate
//   capped at 2 Mbit/s (2 Mbit/s without an estimate), a constant frame rate of the source's
//   nominal rate rounded to whole frames (30 without one), ITU-R BT.709 colour in video range.
//   The rest (key-frame interval, B-frames, entropy coding, speed preset) is libx264's default.
//   AAC sound is copied as it is; any other sound becomes 48 kHz stereo AAC at 192 kbit/s.
// - Export to MP4 or MOV: every video and audio stream copied as it is when the container takes
//   them all (subtitles too when it takes them; data streams and cover pictures are dropped).
//   Otherwise the highest-quality export: streams the container takes are still copied, video it
//   does not take becomes H.264 High at constant quality 18, sound becomes AAC at 256 kbit/s.
// - Sound only (M4A): the first audio stream, copied when it is AAC, else 48 kHz stereo AAC at
//   192 kbit/s.

#include <chrono>

namespace quorvane::videopresets {

// How often a running conversion asks the executor's stop check.
inline constexpr std::chrono::milliseconds pollInterval{100};

// Reduction.
inline constexpr const char* reductionProfile = "high";
inline constexpr double reductionBitRateShare = 0.6;
inline constexpr long long reductionMaximumBitRate = 2'000'000;
inline constexpr int reductionDefaultFrameRate = 30;

// Highest-quality export of streams the container does not take.
inline constexpr const char* highestQualityProfile = "high";
inline constexpr int highestQualityConstantRate = 18; // x264 CRF: visually lossless for most footage
inline constexpr long long highestQualityAudioBitRate = 256'000;

// AAC written by the reduction and the sound extraction.
inline constexpr int audioSampleRate = 48'000;
inline constexpr int audioChannels = 2;
inline constexpr long long audioBitRate = 192'000;

} // namespace quorvane::videopresets
