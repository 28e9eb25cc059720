#pragma once

// What the signal chain assumes of the compiler and the processor, decided here and nowhere else.
//
// - LOWMANCER_SSE2: x86-64, where SSE2 is part of the architecture. The two channels of a stereo
//   signal then share one vector register (Lanes.h); elsewhere they are a pair of plain floats.
// - LOWMANCER_WIDE: the loops are also compiled for processors with AVX2 and for processors with
//   AVX-512, and chosen at run time (GCC and Clang on x86-64; platform::hasAvx2 and hasAvx512).
//   LOWMANCER_AVX2_TARGET and LOWMANCER_WIDE_TARGET mark the functions of those builds; only the
//   AVX-512 one uses wider lanes (Lanes.h), the AVX2 one compiles the same code with the newer
//   instruction encoding.
// - Multiplies and adds are never fused (-ffp-contract=off, set by the build): every width then
//   performs the same float operations, so every width gives the same samples.

#if defined(__x86_64__) || defined(_M_X64)
#define LOWMANCER_SSE2 1
#include <emmintrin.h>
#else
#define LOWMANCER_SSE2 0
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LOWMANCER_WIDE 1
#include <immintrin.h>
#define LOWMANCER_AVX2_TARGET __attribute__((target("avx2")))
#define LOWMANCER_WIDE_TARGET __attribute__((target("avx2,avx512f,avx512vl")))
#else
#define LOWMANCER_WIDE 0
#define LOWMANCER_AVX2_TARGET
#define LOWMANCER_WIDE_TARGET
#endif

namespace lowmancer::platform
{
// Whether this processor runs the loops compiled for AVX2, and for AVX-512 (the wide build).
#if LOWMANCER_WIDE
inline bool hasAvx2() noexcept
{
    static const bool avx2 = []
    {
        __builtin_cpu_init(); // may run before the constructors that set up the CPU checks
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}
inline bool hasAvx512() noexcept
{
    static const bool avx512 = []
    {
        __builtin_cpu_init();
        return hasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    }();
    return avx512;
}
#else
inline bool hasAvx2() noexcept
{
    return false;
}
inline bool hasAvx512() noexcept
{
    return false;
}
#endif
} // namespace lowmancer::platform

#if defined(__GNUC__) || defined(__clang__)
// Small helpers that every loop must see through.
#define LOWMANCER_INLINE inline __attribute__((always_inline))
// Paths taken by rare samples, kept out of line so that the loops keep their registers.
#define LOWMANCER_RARELY_CALLED __attribute__((noinline, cold))
// Each loop is one function with everything it calls inlined: the register allocator then sees
// one loop at a time.
#define LOWMANCER_LOOP __attribute__((noinline, flatten))
#else
#define LOWMANCER_INLINE __forceinline
#define LOWMANCER_RARELY_CALLED __declspec(noinline)
#define LOWMANCER_LOOP __declspec(noinline)
#endif
