#include "execution/images/DecoderService.h"

#include "execution/images/DecoderProcess.h"
#include "execution/images/DecoderThreads.h"
#include "execution/images/DecodingAllowance.h"
#include "execution/images/PictureDecoding.h"
#include "execution/images/PictureReply.h"
#include "execution/images/PictureRequest.h"
#include "execution/images/ReceivedPixels.h"
#include "execution/images/SharedPixels.h"
#include "platform/Channel.h"
#include "platform/ChildProcess.h"
#include "platform/FileDescriptor.h"
#include "platform/OwnMemoryLimit.h"
#include "platform/PluginLibrary.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace quorvane {

namespace {

// A process that holds this much more than at its start after a decode is not given another (the
// allocator of an instrumented build keeps what was freed for a while, and its caches for good).
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 heldAfterDecodeLimit = qint64(96) << 20;
#else
constexpr qint64 heldAfterDecodeLimit = qint64(32) << 20;
#endif

// Answers one request about the file open at `file`; whether the process goes on.
bool answer(const QByteArray& message, platform::FileDescriptor file, qint64 heldAtStart)
{
    const std::optional<PictureRequest> request = PictureRequest::fromMessage(message);
    if (!request || !file.isValid())
        return false;
    const QString input = file.procPath();
    PictureReply reply;
    platform::FileDescriptor memory;
    bool failed = false;
    {
        // The pixels' memory files, and their part of the data limit, are given back when this ends.
        SharedPixels shared;
        try {
            reply.declared = declaredPictureSizeHere(input, request->name);
            const bool tooLarge =
                request->mostPixels > 0 &&
                (!reply.declared ||
                 qint64(reply.declared->width()) * reply.declared->height() > request->mostPixels);
            if (request->kind == PictureRequest::Kind::decode && !tooLarge) {
                std::optional<DecodedPicture> picture = decodePictureHere(
                    input, request->name, request->maxPixelSide, request->wantMetadata, request->mostBytes,
                    [&shared](QSize size, QImage::Format format) {
                        // A small picture on the heap, whose pages the allocator hands out again
                        // picture after picture, then written into its file; a large one straight
                        // into its file.
                        return DecodingAllowance::bytesOf(size, format) < ReceivedPixels::mappedFrom
                                   ? QImage(size, format)
                                   : shared.image(size, format);
                    });
                if (picture) {
                    // The metadata goes back only when asked, bounded and upright: the process that
                    // writes it parses none.
                    PictureReply decoded = PictureReply::describing(
                        picture->image, request->wantMetadata
                                            ? picture->metadata.forOutput(picture->image.size())
                                            : ImageMetadata());
                    decoded.declared = reply.declared;
                    // A header that lies about the picture's size is a file refused, whatever its pixels.
                    if (decoded.answers(*request, request->mostBytes)) {
                        memory = platform::FileDescriptor(shared.take(picture->image));
                        if (!memory.isValid())
                            memory = platform::FileDescriptor(shared.written(picture->image));
                        if (memory.isValid())
                            reply = decoded;
                    }
                }
            }
        } catch (...) {
            // bad_alloc past the limit, or a decoder's own exception: what the decoder's state, or the
            // heap's, was left in is unknown, and the process takes no further picture.
            memory = {};
            reply.outcome = PictureReply::Outcome::refused;
            failed = true;
        }
    }
    file = {};
    if (request->kind == PictureRequest::Kind::declare)
        reply.outcome = PictureReply::Outcome::declared;
    // No mapping of the pixels is left here: sealed against writes, the file is what was decoded for
    // good.
    if (memory.isValid() &&
        ::fcntl(memory.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        memory = {};
        reply = PictureReply{PictureReply::Outcome::refused, false, reply.declared};
        failed = true;
    }
    if (reply.outcome == PictureReply::Outcome::decoded && !memory.isValid())
        reply = PictureReply{PictureReply::Outcome::refused, false, reply.declared};
    // A process left holding much more than at its start, even once the heap gave back what it could,
    // or that failed, takes no further picture. The heap keeps what it holds otherwise: the next
    // picture reuses those pages rather than fault in fresh ones.
    const auto heldTooMuch = [heldAtStart] {
        return platform::OwnMemoryLimit::ownSize("VmData") > heldAtStart + heldAfterDecodeLimit;
    };
    reply.retiring = failed || (heldTooMuch() && (::malloc_trim(0), heldTooMuch()));
    const platform::Channel channel(platform::Channel::childEnd);
    const bool sent = channel.send(reply.toMessage(), memory.get()) == platform::Channel::Exchange::done;
    return sent && !reply.retiring;
}

} // namespace

int DecoderService::serve(int argc, char** argv)
{
    qint64 allowance = -1;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--allowance") == 0)
            allowance = QByteArray(argv[i + 1]).toLongLong();
    }
    const int channel = platform::Channel::childEnd;
    if (allowance <= 0 || ::fcntl(channel, F_GETFD) < 0)
        return 2;
    DecoderThreads::bound();
    QCoreApplication application(argc, argv);
    // It lies in the folder of the plug-ins, the image codecs' among them.
    platform::PluginLibrary::addFolder(QCoreApplication::applicationDirPath());
    // Few arenas: each reserves address space that the limit counts.
    ::mallopt(M_ARENA_MAX, 2);
    // Ends with the process that asks, whatever it is decoding then: the other end of the socket
    // closes when that process goes.
    std::thread([channel] {
        pollfd closed{channel, POLLRDHUP, 0};
        while (::poll(&closed, 1, -1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }).detach();
    const qint64 margin = DecoderProcess::dataMargin;
    if (!platform::OwnMemoryLimit{allowance + margin, allowance + margin + DecoderProcess::addressMargin}
             .apply())
        return 1;
    const qint64 heldAtStart = platform::OwnMemoryLimit::ownSize("VmData");
    if (!platform::ChildProcess::greet())
        return 1;
    const platform::Channel requests(channel);
    QByteArray message;
    platform::FileDescriptor file;
    while (requests.receive(message, PictureRequest::messageLimit, &file) ==
           platform::Channel::Exchange::done) {
        if (!answer(message, std::move(file), heldAtStart))
            break;
        file = {};
    }
    // No leak check, no destructor of the libraries' state: the picture's work is done.
    ::_exit(0);
}

} // namespace quorvane
