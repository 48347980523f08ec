#pragma once

#include "execution/images/PictureReply.h"

#include <QImage>

namespace quorvane {

// The pixels of a decoded picture as this process receives them from the decoder process: a memory
// file whose size and seals are checked before anything of it is read. The file must hold the pixels
// the answer describes and no more than the allowance, and be sealed against any change (writes,
// growing, shrinking) so that nothing alters the pixels once they are handed over.
class ReceivedPixels
{
public:
    // The picture the reply describes over the file's pixels: read into an image on this process's
    // heap when it is small, mapped (copy on write, never copied at once) when large. A null image
    // when the file is not what the reply and the allowance say.
    static QImage image(int memory, const PictureReply& reply, qint64 allowance);

    // Below this many bytes a picture is read rather than mapped: fresh pages would cost each process a
    // fault on every page it first touches, more than the copy.
    static constexpr qint64 mappedFrom = qint64(32) << 20;
};

} // namespace quorvane
