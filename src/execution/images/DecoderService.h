#pragma once

namespace quorvane {

// The decoder process's own work (the program quorvane-decode-pictures, DecoderProcess): it holds
// itself to its allowance (its arguments), greets, then answers the requests that come on descriptor 3
// until that closes, each with a PictureReply and, for a decoded picture, the memory file of its
// pixels, sealed. The pixels are decoded straight into that file (SharedPixels), whose size the
// process's data limit counts while it holds the file, so that what the decoder holds and what it
// hands over stay within the one allowance.
class DecoderService
{
public:
    // Returns the program's exit code.
    static int serve(int argc, char** argv);
};

} // namespace quorvane
