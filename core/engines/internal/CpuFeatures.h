// What the processor offers beyond the baseline instruction set, asked once.
#pragma once

struct CpuFeatures {
    bool Pclmul = false;   // 64-bit carry-less multiply on 128-bit registers
    bool Avx2 = false;     // 256-bit integer vectors, with the system saving them
    bool Vpclmul = false;  // carry-less multiply on every lane of a vector
    bool Vpclmul512 = false; // the same on 512-bit vectors (AVX-512)
    bool Avx512f = false;  // 512-bit integer vectors, with the system saving them
    bool Avx512vl = false; // AVX-512's operations on 256-bit vectors too
};

// Detected on first use and kept; on processors other than x86 every flag is
// false.
const CpuFeatures &ThisCpu();
