// A decoder program that misbehaves as the file "mode" beside it tells, for the tests of what the
// process that asks believes of its decoder: "crash" ends before it is ready, "hang" never greets,
// "silent" takes requests and never answers; otherwise each request is answered with a picture
// described by "WIDTHxHEIGHT FILE_BYTES SEALED FORMAT" (FILE_BYTES -1: the pixels' own size; SEALED 0
// or 1; FORMAT a QImage::Format number), declaring the size it describes, followed by any of
// "exif=BYTES", "xmp=BYTES", "iptc=BYTES" (metadata of that size) and "colours=COUNT" (a colour table
// said to hold COUNT colours, none of which follows). The file is read again for each request.

#include "execution/images/PictureReply.h"
#include "execution/images/PictureRequest.h"
#include "platform/Channel.h"
#include "platform/ChildProcess.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

using namespace quorvane;

namespace {

QByteArray mode()
{
    QFile file(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/mode"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

} // namespace

int main()
{
    if (mode() == "crash")
        return 3;
    if (mode() == "hang") {
        for (;;)
            ::pause();
    }
    if (!platform::ChildProcess::greet())
        return 1;
    const platform::Channel channel(platform::Channel::childEnd);
    QByteArray message;
    platform::FileDescriptor file;
    while (channel.receive(message, PictureRequest::messageLimit, &file) ==
           platform::Channel::Exchange::done) {
        file = {};
        const QByteArray told = mode();
        if (told == "silent") {
            for (;;)
                ::pause();
        }
        const QList<QByteArray> fields = told.split(' ');
        const QList<QByteArray> size = fields.value(0).split('x');
        PictureReply reply;
        reply.outcome = PictureReply::Outcome::decoded;
        reply.size = QSize(size.value(0).toInt(), size.value(1).toInt());
        reply.declared = reply.size;
        reply.format = QImage::Format(fields.value(3, "4").toInt());
        reply.bytesPerLine =
            (qint64(reply.size.width()) * QImage::toPixelFormat(reply.format).bitsPerPixel() + 31) / 32 * 4;
        const qint64 bytes =
            fields.value(1).toLongLong() < 0 ? reply.pixelBytes() : fields.value(1).toLongLong();
        std::optional<quint32> colours;
        for (const QByteArray& field : fields.mid(4)) {
            const qsizetype equals = field.indexOf('=');
            const QByteArray name = field.left(equals);
            const qsizetype value = field.mid(equals + 1).toLongLong();
            if (name == "exif")
                reply.metadata.exif = QByteArray(value, 'e');
            else if (name == "xmp")
                reply.metadata.xmp = QByteArray(value, 'x');
            else if (name == "iptc")
                reply.metadata.iptc = QByteArray(value, 'i');
            else if (name == "colours")
                colours = quint32(value);
        }
        QByteArray message = reply.toMessage();
        if (colours) {
            // The answer as far as its colour table's count, which nothing follows.
            message.clear();
            QDataStream out(&message, QIODevice::WriteOnly);
            out << quint8(reply.outcome) << reply.retiring << *reply.declared << reply.size
                << reply.bytesPerLine << qint32(reply.format) << *colours;
        }
        const platform::FileDescriptor memory(
            ::memfd_create("fake-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        // Sparse: no page of it is written here.
        if (::ftruncate(memory.get(), off_t(bytes)) != 0)
            return 1;
        if (fields.value(2) == "1" &&
            ::fcntl(memory.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
            return 1;
        if (channel.send(message, memory.get()) != platform::Channel::Exchange::done)
            return 1;
    }
    return 0;
}
