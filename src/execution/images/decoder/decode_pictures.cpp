// quorvane-decode-pictures --allowance BYTES
// Decodes the pictures that the process which started it asks for on descriptor 3, held to the
// allowance (DecoderProcess).

#include "execution/images/DecoderProcess.h"

int main(int argc, char** argv)
{
    return quorvane::DecoderProcess::serve(argc, argv);
}
