/*
 * Each deleter receives its pointer by value and hands FFmpeg the address of that copy, because
 * these free functions take a pointer to a pointer and null it. The aliases below pair every
 * deleter with its type, so an early return releases whatever was already allocated.
 */
#pragma once

// FFmpeg's objects owned by unique pointers that free them as the libraries want.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
}

#include <memory>

namespace quorvane::media::ffmpeg {

struct CodecContextDeleter
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct GraphDeleter
{
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
struct InOutDeleter
{
    void operator()(AVFilterInOut* inOut) const { avfilter_inout_free(&inOut); }
};
// Meant for contexts opened with avformat_open_input; an output context is freed with
// avformat_free_context instead.
struct InputCloser
{
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Graph = std::unique_ptr<AVFilterGraph, GraphDeleter>;
using InOut = std::unique_ptr<AVFilterInOut, InOutDeleter>;
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

} // namespace quorvane::media::ffmpeg
