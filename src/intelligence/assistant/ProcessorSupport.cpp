#include "intelligence/assistant/ProcessorSupport.h"

#include <QtGlobal>

namespace quorvane {

// This file is compiled for the base x86-64 set, like the rest of the project: only the models'
// computation (ggml's CPU library) uses the instructions asked about, and it has no static
// initialiser that could run one before the service asks.
QStringList ProcessorSupport::missingInstructions()
{
    QStringList pretended;
    for (const QString& name : qEnvironmentVariable(testVariable()).split(QLatin1Char(',')))
        pretended.append(name.trimmed().toUpper());
    QStringList missing;
    const auto check = [&](const char* name, bool present) {
        if (!present || pretended.contains(QLatin1String(name)))
            missing.append(QLatin1String(name));
    };
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    check("SSE4.2", __builtin_cpu_supports("sse4.2"));
    check("AVX", __builtin_cpu_supports("avx"));
    check("AVX2", __builtin_cpu_supports("avx2"));
    check("F16C", __builtin_cpu_supports("f16c"));
    check("FMA", __builtin_cpu_supports("fma"));
    check("BMI2", __builtin_cpu_supports("bmi2"));
#else
    for (const char* name : {"SSE4.2", "AVX", "AVX2", "F16C", "FMA", "BMI2"})
        check(name, true);
#endif
    return missing;
}

} // namespace quorvane
