#include "CpuFeatures.h"

namespace {

CpuFeatures Detect()
{
    CpuFeatures features;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // The run-time library also checks that the system saves the AVX
    // registers before it reports any AVX feature.
    __builtin_cpu_init();
    features.Pclmul = __builtin_cpu_supports("pclmul");
    features.Avx2 = __builtin_cpu_supports("avx2");
    features.Vpclmul = features.Avx2 && features.Pclmul && __builtin_cpu_supports("vpclmulqdq");
    features.Avx512f = features.Avx2 && __builtin_cpu_supports("avx512f");
    features.Avx512vl = features.Avx512f && __builtin_cpu_supports("avx512vl");
    features.Vpclmul512 = features.Vpclmul && features.Avx512f;
#endif
    return features;
}

} // namespace

const CpuFeatures &ThisCpu()
{
    static const CpuFeatures features = Detect();
    return features;
}
