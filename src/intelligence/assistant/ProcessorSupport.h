#pragma once

#include <QStringList>

namespace quorvane {

// Whether this processor can run the models' computation. The service's computation is built for
// a fixed set of x86-64 instructions (SSE4.2, AVX, AVX2, F16C, FMA and BMI2): on a processor
// without one of them it would die of an illegal instruction at its first model. The service asks
// before it runs any of that code and answers every request with the instruction sets missing
// instead; the settings say so.
class ProcessorSupport
{
public:
    // The instruction sets the computation needs that this processor lacks, by their usual names
    // ("AVX2"), in the order above; empty when it has them all. Those named in the environment
    // variable testVariable() (separated by commas) count as missing too, for the tests.
    static QStringList missingInstructions();
    static const char* testVariable() { return "QUORVANE_TEST_MISSING_INSTRUCTIONS"; }
};

} // namespace quorvane
