// Functions that run wide vectors are compiled twice by GCC: once for every x86-64 processor (a vector of
// four doubles becomes two SSE2 registers) and once for processors with AVX2 (one register); the loader
// picks the clone once, from what the processor reports. Clang builds (the fuzz targets) and
// ThreadSanitizer builds, whose runtime is not ready when the loader runs a clone's resolver, get the
// baseline only, and so do Windows builds (the Windows loader has no resolver for clones). The arithmetic is
// lane-wise and the same in every variant, and so is every result.
#pragma once

#if defined(__clang__) || defined(__SANITIZE_THREAD__) || defined(_WIN32)
#define ORVO_AVX2_CLONES
#define ORVO_HAS_AVX2_CLONES 0
#else
#define ORVO_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#define ORVO_HAS_AVX2_CLONES 1
#endif
