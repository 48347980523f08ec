#include "execution/images/DecoderProcess.h"

#include "execution/images/DecodingAllowance.h"
#include "execution/images/ImageReducer.h"
#include "execution/images/PictureDecoding.h"
#include "execution/images/SharedPixels.h"
#include "platform/ChannelProcess.h"
#include "platform/OwnMemoryLimit.h"
#include "platform/PluginLibrary.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QMutex>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace quorvane {

namespace {

// The process's end of the exchange.
constexpr int channel = platform::ChannelProcess::channel;
// The largest frames: a request holds a name and a few numbers; an answer the picture's description
// and its metadata (an XMP packet may be large, never this large).
constexpr quint32 requestLimit = 64 * 1024;
constexpr quint32 answerLimit = 64 * 1024 * 1024;
// A process that holds this much more than at its start after a decode is not given another (the
// allocator of an instrumented build keeps what was freed for a while, and its caches for good).
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 heldAfterDecodeLimit = qint64(96) << 20;
#else
constexpr qint64 heldAfterDecodeLimit = qint64(32) << 20;
#endif
// A picture of at least this many bytes is decoded straight into the memory file it is sent in, which
// this process maps. A smaller one is decoded on the decoder's heap, whose pages the allocator hands
// out again picture after picture, copied into a memory file, and read from it into pages this
// process used for the picture before: fresh pages would cost each process a fault on every page it
// first touches, more than the two copies (beyond this size the allocator maps fresh pages anyway).
constexpr qint64 sharedFrom = qint64(32) << 20;

// ---- Frames: a 32-bit length, then the payload; a descriptor may ride along with the first bytes.

bool sendAll(int socket, const char* data, std::size_t size, int descriptor)
{
    bool withDescriptor = descriptor >= 0;
    while (size > 0) {
        iovec part{const_cast<char*>(data), size};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
        if (withDescriptor) {
            message.msg_control = control.data();
            message.msg_controllen = control.size();
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
        }
        const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        withDescriptor = false;
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}

bool sendFrame(int socket, const QByteArray& payload, int descriptor = -1)
{
    const quint32 length = quint32(payload.size());
    QByteArray frame(reinterpret_cast<const char*>(&length), sizeof length);
    frame += payload;
    return sendAll(socket, frame.constData(), std::size_t(frame.size()), descriptor);
}

// Waits until the socket can be read; false when the stop (its event descriptor, -1 for none) or
// the deadline comes first.
bool readable(int socket, int stopEvent, const QDeadlineTimer& deadline)
{
    for (;;) {
        std::array<pollfd, 2> descriptors{pollfd{socket, POLLIN, 0}, pollfd{stopEvent, POLLIN, 0}};
        const int wait = deadline.isForever() ? -1 : int(std::min<qint64>(deadline.remainingTime(), 1 << 30));
        const int ready = ::poll(descriptors.data(), stopEvent >= 0 ? 2 : 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || descriptors[1].revents != 0)
            return false;
        return true;
    }
}

enum class Received
{
    frame,
    ended,       // the other side has gone, or broke the exchange
    interrupted, // stopped, or past the deadline
};

// Reads into `buffer` exactly its size, keeping the descriptor that rides along if any.
Received receiveAll(int socket, char* buffer, std::size_t size, int stopEvent, const QDeadlineTimer& deadline,
                    int& descriptor)
{
    while (size > 0) {
        if (!readable(socket, stopEvent, deadline))
            return Received::interrupted;
        iovec part{buffer, size};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * 4)> control{};
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        const ssize_t count = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
        if (count < 0 && errno == EINTR)
            continue;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
                continue;
            const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int received = -1;
                std::memcpy(&received, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
                if (descriptor < 0)
                    descriptor = received;
                else
                    ::close(received); // one descriptor a frame
            }
        }
        if (count <= 0 || (message.msg_flags & MSG_CTRUNC))
            return Received::ended;
        buffer += count;
        size -= std::size_t(count);
    }
    return Received::frame;
}

Received receiveFrame(int socket, quint32 limit, QByteArray& payload, int& descriptor, int stopEvent = -1,
                      const QDeadlineTimer& deadline = QDeadlineTimer(QDeadlineTimer::Forever))
{
    descriptor = -1;
    quint32 length = 0;
    Received received =
        receiveAll(socket, reinterpret_cast<char*>(&length), sizeof length, stopEvent, deadline, descriptor);
    if (received == Received::frame && length > limit)
        received = Received::ended;
    if (received == Received::frame) {
        payload.resize(qsizetype(length));
        received = receiveAll(socket, payload.data(), length, stopEvent, deadline, descriptor);
    }
    if (received != Received::frame && descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
    return received;
}

// ---- The picture's description, and its pixels in a memory file.

// The named colour spaces travel by name, any other by its ICC profile.
void writeColourSpace(QDataStream& out, const QColorSpace& space)
{
    for (const auto named : {QColorSpace::SRgb, QColorSpace::SRgbLinear, QColorSpace::AdobeRgb,
                             QColorSpace::DisplayP3, QColorSpace::ProPhotoRgb}) {
        if (space.isValid() && space == QColorSpace(named)) {
            out << qint32(named) << QByteArray();
            return;
        }
    }
    out << qint32(0) << (space.isValid() ? space.iccProfile() : QByteArray());
}

QColorSpace readColourSpace(QDataStream& in)
{
    qint32 named = 0;
    QByteArray profile;
    in >> named >> profile;
    if (named >= QColorSpace::SRgb && named <= QColorSpace::ProPhotoRgb)
        return QColorSpace(QColorSpace::NamedColorSpace(named));
    return profile.isEmpty() ? QColorSpace() : QColorSpace::fromIccProfile(profile);
}

// The pixels written into a new memory file, sealed at their size; -1 when it cannot be made.
int memoryFileOf(const QImage& image)
{
    const int file = ::memfd_create("quorvane-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (file < 0)
        return -1;
    const char* data = reinterpret_cast<const char*>(image.constBits());
    std::size_t left = std::size_t(image.sizeInBytes());
    // Its pages taken at once rather than one at a time as they are written.
    ::fallocate(file, 0, 0, off_t(left));
    while (left > 0) {
        const ssize_t written = ::write(file, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ::close(file);
            return -1;
        }
        data += written;
        left -= std::size_t(written);
    }
    // The mapping in the other process never loses a page under it.
    if (::fcntl(file, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        ::close(file);
        return -1;
    }
    return file;
}

struct Mapping
{
    void* address;
    std::size_t size;
};

// The picture over the pages, which `release` gets back once the picture and its copies are gone (at
// once when the picture cannot be made).
QImage imageOverPages(Mapping pages, QSize size, qint64 bytesPerLine, QImage::Format format,
                      void (*release)(Mapping))
{
    struct Held
    {
        Mapping pages;
        void (*release)(Mapping);
    };
    auto* held = new Held{pages, release};
    QImage image(
        static_cast<uchar*>(pages.address), size.width(), size.height(), qsizetype(bytesPerLine), format,
        [](void* info) {
            auto* owned = static_cast<Held*>(info);
            owned->release(owned->pages);
            delete owned;
        },
        held);
    if (image.isNull()) {
        release(pages);
        delete held;
    }
    return image;
}

// The pages of the last smaller picture this process let go, kept mapped for the next one (as the heap
// keeps what it is given back): a page this process has touched before costs no fault, where a fresh
// one costs one, and the pictures of a folder of photographs each take about the same pages.
class SparePages
{
public:
    // A private mapping of at least `bytes`: the spare one when it is large enough. Null on failure.
    Mapping take(std::size_t bytes)
    {
        Mapping unneeded{nullptr, 0};
        {
            const QMutexLocker lock(&m_mutex);
            if (m_spare.address != nullptr && m_spare.size >= bytes)
                return std::exchange(m_spare, Mapping{nullptr, 0});
            unneeded = std::exchange(m_spare, Mapping{nullptr, 0});
        }
        if (unneeded.address != nullptr)
            ::munmap(unneeded.address, unneeded.size);
        void* address = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return address == MAP_FAILED ? Mapping{nullptr, 0} : Mapping{address, bytes};
    }

    // Kept when no other is, else unmapped.
    void giveBack(Mapping mapping)
    {
        {
            const QMutexLocker lock(&m_mutex);
            if (m_spare.address == nullptr) {
                m_spare = mapping;
                return;
            }
        }
        ::munmap(mapping.address, mapping.size);
    }

    // Never destroyed: a picture may be let go during the program's exit.
    static SparePages& instance()
    {
        static SparePages* const pages = new SparePages;
        return *pages;
    }

private:
    QMutex m_mutex;
    Mapping m_spare{nullptr, 0};
};

// The pixels of the memory file, read into spare pages of this process.
QImage imageReadFrom(int file, QSize size, qint64 bytesPerLine, QImage::Format format)
{
    const qint64 bytes = bytesPerLine * size.height();
    const Mapping pages = SparePages::instance().take(std::size_t(bytes));
    if (pages.address == nullptr)
        return {};
    for (qint64 done = 0; done < bytes;) {
        const ssize_t read =
            ::pread(file, static_cast<char*>(pages.address) + done, std::size_t(bytes - done), off_t(done));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0) {
            SparePages::instance().giveBack(pages);
            return {};
        }
        done += read;
    }
    return imageOverPages(pages, size, bytesPerLine, format,
                          [](Mapping mapping) { SparePages::instance().giveBack(mapping); });
}

// The picture over a mapping of the memory file; a null image when the file is not what the
// description says.
QImage imageOver(int file, QSize size, qint64 bytesPerLine, QImage::Format format)
{
    if (size.isEmpty() || format <= QImage::Format_Invalid || format >= QImage::NImageFormats)
        return {};
    const qint64 rowBits = qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel();
    if (bytesPerLine < (rowBits + 7) / 8 || bytesPerLine % 4 != 0 ||
        bytesPerLine > (qint64(1) << 40) / size.height())
        return {};
    const qint64 bytes = bytesPerLine * size.height();
    struct stat status = {};
    const int seals = ::fcntl(file, F_GET_SEALS);
    if (::fstat(file, &status) != 0 || status.st_size != bytes || seals < 0 ||
        (seals & (F_SEAL_SHRINK | F_SEAL_SEAL)) != (F_SEAL_SHRINK | F_SEAL_SEAL))
        return {};
    if (bytes < sharedFrom)
        return imageReadFrom(file, size, bytesPerLine, format);
    // Shared, so that its pages are mapped at once without being copied (a private mapping would copy
    // each page it populates): the memory file is this process's alone once the decoder has closed it.
    void* address =
        ::mmap(nullptr, std::size_t(bytes), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, file, 0);
    if (address == MAP_FAILED)
        return {};
    return imageOverPages(Mapping{address, std::size_t(bytes)}, size, bytesPerLine, format,
                          [](Mapping mapping) { ::munmap(mapping.address, mapping.size); });
}

// Whether the process is killed already or ending, as its first thread tells: ended (a zombie, whose
// other threads may still hold its files), ending (PF_EXITING), or with a kill not yet taken.
bool isEnding(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // pid (comm) state ppid pgrp session tty_nr tpgid flags … (the 31st field: pending signals)
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return true;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    constexpr qulonglong exiting = 0x4; // PF_EXITING
    const QByteArray state = fields.value(0);
    bool flagsRead = false;
    bool pendingRead = false;
    const qulonglong flags = fields.value(6).toULongLong(&flagsRead);
    const qulonglong pending = fields.value(28).toULongLong(&pendingRead);
    return !flagsRead || !pendingRead || state == "Z" || state == "X" || state == "x" ||
           (flags & exiting) != 0 || (pending & (qulonglong(1) << (SIGKILL - 1))) != 0;
}

// ---- The decoder process's side.

enum class Outcome : quint8
{
    decoded,
    declared,
    refused,
};

// The answer's first part: how it ended, the size declared, whether the process ends after it.
QByteArray answerHead(Outcome outcome, const std::optional<QSize>& declared, bool retiring)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint8(outcome) << retiring << declared.value_or(QSize());
    return bytes;
}

// The rest of a decoded picture's answer: what describes the pixels of the memory file, and the
// metadata.
QByteArray description(const DecodedPicture& picture)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const QImage& image = picture.image;
    out << image.size() << qint64(image.bytesPerLine()) << qint32(image.format()) << image.colorTable()
        << qint32(image.dotsPerMeterX()) << qint32(image.dotsPerMeterY());
    writeColourSpace(out, image.colorSpace());
    out << picture.metadata.exif << picture.metadata.xmp << picture.metadata.iptc;
    return bytes;
}

// Whether the decoded picture is the one the header declared, turned upright (either way round) and
// reduced as asked: a decoder that reduces by halves (JPEG 2000's resolution levels) may stop short of
// the size asked, never past it, in the proportions declared.
bool isDeclaredSize(QSize decoded, QSize declared, std::optional<int> maxPixelSide)
{
    for (const QSize stored : {declared, declared.transposed()}) {
        if (!maxPixelSide) {
            if (decoded == stored)
                return true;
            continue;
        }
        const QSize expected = ImageReducer::fitted(stored, *maxPixelSide);
        if (decoded == expected)
            return true;
        const QSize proportioned = ImageReducer::fitted(stored, std::max(decoded.width(), decoded.height()));
        if (decoded.width() <= expected.width() && decoded.height() <= expected.height() &&
            std::abs(proportioned.width() - decoded.width()) <= 1 &&
            std::abs(proportioned.height() - decoded.height()) <= 1)
            return true;
    }
    return false;
}

// Answers one request about the file at descriptor `file`; whether the process goes on.
bool answer(const QByteArray& payload, int file, qint64 heldAtStart)
{
    QDataStream in(payload);
    quint8 kind = 0;
    PictureRequest request;
    qint32 side = -1;
    in >> kind >> request.name >> side >> request.wantMetadata >> request.mostBytes >> request.mostPixels;
    if (in.status() != QDataStream::Ok || file < 0)
        return false;
    request.kind = PictureRequest::Kind(kind);
    if (side > 0)
        request.maxPixelSide = side;
    const QString input = QStringLiteral("/proc/self/fd/%1").arg(file);
    std::optional<QSize> declared;
    // Declared before the picture: its pixels, when the decoder filled them there, are unmapped first.
    SharedPixels shared;
    std::optional<DecodedPicture> picture;
    bool failed = false;
    try {
        declared = declaredPictureSizeHere(input, request.name);
        const bool tooLarge =
            request.mostPixels > 0 &&
            (!declared || qint64(declared->width()) * declared->height() > request.mostPixels);
        if (request.kind == PictureRequest::Kind::decode && !tooLarge) {
            picture = decodePictureHere(input, request.name, request.maxPixelSide, request.wantMetadata,
                                        request.mostBytes, [&shared](QSize size, QImage::Format format) {
                                            return DecodingAllowance::bytesOf(size, format) >= sharedFrom
                                                       ? shared.image(size, format)
                                                       : QImage();
                                        });
            // A header that lies about the picture's size is a file refused, whatever its pixels.
            if (picture && declared &&
                !isDeclaredSize(picture->image.size(), *declared, request.maxPixelSide))
                picture.reset();
            // The metadata goes back only when asked, bounded and upright: the process that writes
            // it parses none.
            if (picture)
                picture->metadata = request.wantMetadata ? picture->metadata.forOutput(picture->image.size())
                                                         : ImageMetadata();
        }
    } catch (...) {
        // bad_alloc past the limit, or a decoder's own exception: what the decoder's state, or the
        // heap's, was left in is unknown, and the process takes no further picture.
        picture.reset();
        failed = true;
    }
    ::close(file);
    if (request.kind == PictureRequest::Kind::declare)
        return sendFrame(channel, answerHead(Outcome::declared, declared, failed)) && !failed;
    int memory = -1;
    QByteArray described;
    if (picture) {
        // Sent as the decoder left it when it decoded into the memory file, else copied into one.
        memory = shared.take(picture->image);
        if (memory < 0)
            memory = memoryFileOf(picture->image);
        if (memory >= 0)
            described = description(*picture);
    }
    const bool unsent = picture.has_value() && memory < 0;
    // A process left holding much more than at its start, even once the heap gave back what it could,
    // or that failed, takes no further picture. The heap keeps what it holds otherwise: the next
    // picture reuses those pages rather than fault in fresh ones.
    picture.reset();
    const auto heldTooMuch = [heldAtStart] {
        return platform::OwnMemoryLimit::ownSize("VmData") > heldAtStart + heldAfterDecodeLimit;
    };
    const bool retiring = failed || unsent || (heldTooMuch() && (::malloc_trim(0), heldTooMuch()));
    const bool sent =
        memory >= 0 ? sendFrame(channel, answerHead(Outcome::decoded, declared, retiring) + described, memory)
                    : sendFrame(channel, answerHead(Outcome::refused, declared, retiring));
    if (memory >= 0)
        ::close(memory);
    return sent && !retiring;
}

} // namespace

DecoderProcess::DecoderProcess(qint64 allowance)
    : m_allowance(allowance)
{
}

DecoderProcess::~DecoderProcess()
{
    end();
}

QString DecoderProcess::program()
{
    for (const QString& folder : platform::PluginLibrary::folders()) {
        const QFileInfo candidate(folder + u'/' + QLatin1String(programName));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return {};
}

bool DecoderProcess::isReusable() const
{
    if (m_pid < 0 || m_retiring)
        return false;
    // Gone meanwhile (killed from outside): its end of the socket is closed.
    pollfd descriptor{m_channel, POLLIN | POLLRDHUP, 0};
    if (::poll(&descriptor, 1, 0) != 0)
        return false;
    // Or going: the socket closes only once the last of its threads has ended, after the first.
    return !isEnding(m_pid);
}

bool DecoderProcess::start(const std::stop_token& stop)
{
    const QString path = program();
    if (path.isEmpty())
        return false;
    const QByteArray program = QFile::encodeName(path);
    // In an instrumented build, an allocation the limit refuses fails as it does in a plain build
    // (null, std::bad_alloc) instead of aborting the decoder with a report, and the decoder's end is
    // not a leak check.
    QList<QByteArray> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (!QByteArray(*entry).startsWith("ASAN_OPTIONS="))
            environment.append(*entry);
    }
#if defined(__SANITIZE_ADDRESS__)
    environment.append("ASAN_OPTIONS=" + qgetenv("ASAN_OPTIONS") +
                       ":allocator_may_return_null=1:detect_leaks=0:abort_on_error=0:quarantine_size_mb=8");
#else
    if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
        environment.append("ASAN_OPTIONS=" + qgetenv("ASAN_OPTIONS"));
#endif
    // Nothing of this process but the exchange reaches the decoder: not its sockets, nor its files.
    const platform::ChannelProcess started = platform::ChannelProcess::start(
        program, {program, "--allowance", QByteArray::number(m_allowance)}, environment);
    if (started.pid < 0)
        return false;
    m_pid = started.pid;
    m_channel = started.socket;
    m_retiring = false;
    // Ready once it holds itself to its allowance.
    const int stopEvent = ::eventfd(0, EFD_CLOEXEC);
    const std::stop_callback wake(stop, [stopEvent] { ::eventfd_write(stopEvent, 1); });
    QByteArray greeting;
    int descriptor = -1;
    const Received received =
        receiveFrame(m_channel, 0, greeting, descriptor, stopEvent, QDeadlineTimer(startLimit));
    ::close(stopEvent);
    if (received != Received::frame) {
        end();
        return false;
    }
    return true;
}

void DecoderProcess::end()
{
    if (m_pid < 0)
        return;
    ::kill(m_pid, SIGKILL); // nothing when it has ended already
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::close(m_channel);
    m_pid = -1;
    m_channel = -1;
}

PictureAnswer DecoderProcess::ask(int file, const PictureRequest& request, const std::stop_token& stop)
{
    PictureAnswer answer;
    if (stop.stop_requested()) {
        answer.failure = PictureAnswer::Failure::stopped;
        return answer;
    }
    if (m_pid < 0 && !start(stop)) {
        answer.failure =
            stop.stop_requested() ? PictureAnswer::Failure::stopped : PictureAnswer::Failure::noDecoder;
        return answer;
    }
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out << quint8(request.kind) << request.name << qint32(request.maxPixelSide.value_or(-1))
            << request.wantMetadata << request.mostBytes << request.mostPixels;
    }
    const int stopEvent = ::eventfd(0, EFD_CLOEXEC);
    const std::stop_callback wake(stop, [stopEvent] { ::eventfd_write(stopEvent, 1); });
    int memory = -1;
    QByteArray reply;
    Received received = Received::ended;
    if (stopEvent >= 0 && sendFrame(m_channel, payload, file))
        received = receiveFrame(m_channel, answerLimit, reply, memory, stopEvent);
    if (stopEvent >= 0)
        ::close(stopEvent);
    if (received != Received::frame) {
        end();
        answer.failure = received == Received::interrupted ? PictureAnswer::Failure::stopped
                                                           : PictureAnswer::Failure::decoderEnded;
        return answer;
    }
    QDataStream in(reply);
    quint8 outcome = 0;
    QSize declared;
    in >> outcome >> m_retiring >> declared;
    if (declared.isValid() && !declared.isEmpty())
        answer.declared = declared;
    if (in.status() != QDataStream::Ok || outcome > quint8(Outcome::refused)) {
        end();
        answer.failure = PictureAnswer::Failure::decoderEnded;
    } else if (Outcome(outcome) == Outcome::decoded) {
        QSize size;
        qint64 bytesPerLine = 0;
        qint32 format = 0, dotsX = 0, dotsY = 0;
        QList<QRgb> colours;
        in >> size >> bytesPerLine >> format >> colours >> dotsX >> dotsY;
        const QColorSpace space = readColourSpace(in);
        DecodedPicture picture;
        in >> picture.metadata.exif >> picture.metadata.xmp >> picture.metadata.iptc;
        if (in.status() == QDataStream::Ok && memory >= 0)
            picture.image = imageOver(memory, size, bytesPerLine, QImage::Format(format));
        if (picture.image.isNull() ||
            (picture.image.format() == QImage::Format_Indexed8 && colours.size() > 256)) {
            end();
            answer.failure = PictureAnswer::Failure::decoderEnded;
        } else {
            if (!colours.isEmpty())
                picture.image.setColorTable(colours);
            picture.image.setDotsPerMeterX(dotsX);
            picture.image.setDotsPerMeterY(dotsY);
            if (space.isValid())
                picture.image.setColorSpace(space);
            answer.picture = std::move(picture);
        }
    } else if (Outcome(outcome) == Outcome::refused) {
        answer.failure = PictureAnswer::Failure::unreadable;
    }
    if (memory >= 0)
        ::close(memory);
    if (m_retiring)
        end();
    return answer;
}

int DecoderProcess::serve(int argc, char** argv)
{
    qint64 allowance = -1;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--allowance") == 0)
            allowance = QByteArray(argv[i + 1]).toLongLong();
    }
    if (allowance <= 0 || ::fcntl(channel, F_GETFD) < 0)
        return 2;
    QCoreApplication application(argc, argv);
    // It lies in the folder of the plug-ins, the image codecs' among them.
    platform::PluginLibrary::addFolder(QCoreApplication::applicationDirPath());
    // Few arenas: each reserves address space that the limit counts.
    ::mallopt(M_ARENA_MAX, 2);
    // Ends with the process that asks, whatever it is decoding then: the other end of the socket
    // closes when that process goes.
    std::thread([] {
        pollfd closed{channel, POLLRDHUP, 0};
        while (::poll(&closed, 1, -1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }).detach();
    if (!platform::OwnMemoryLimit{allowance + dataMargin, allowance + dataMargin + addressMargin}.apply())
        return 1;
    const qint64 heldAtStart = platform::OwnMemoryLimit::ownSize("VmData");
    if (!sendFrame(channel, {}))
        return 1;
    QByteArray payload;
    int file = -1;
    while (receiveFrame(channel, requestLimit, payload, file) == Received::frame) {
        if (!answer(payload, file, heldAtStart))
            break;
    }
    // No leak check, no destructor of the libraries' state: the picture's work is done.
    ::_exit(0);
}

} // namespace quorvane
