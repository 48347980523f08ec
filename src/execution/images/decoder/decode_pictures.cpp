// quorvane-decode-pictures --allowance BYTES
// Decodes the pictures that the process which started it asks for on descriptor 3, held to the
// allowance (DecoderService).

#include "execution/images/DecoderService.h"

int main(int argc, char** argv)
{
    return quorvane::DecoderService::serve(argc, argv);
}
