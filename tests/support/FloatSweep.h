#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

// For the tests that compare results bit for bit over every float of a range.
namespace testing_support
{

inline float floatFromBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Under an emulator every float would take hours: LOWMANCER_SWEEP_SAMPLE=k then checks one run
// of 64 consecutive floats in every k such runs, spread evenly over the range.
inline std::uint64_t sweepSample()
{
    const char* text = std::getenv("LOWMANCER_SWEEP_SAMPLE");
    const long k = text != nullptr ? std::strtol(text, nullptr, 10) : 1;
    return k > 1 ? static_cast<std::uint64_t>(k) : 1;
}

// Runs check(from, to) over [begin, end) cut into one part per hardware thread, and returns when
// every part is done. check runs on several threads at once: it collects its findings in atomics.
template <typename Check>
void sweepInParallel(std::uint32_t begin, std::uint32_t end, const Check& check)
{
    const std::uint64_t parts = std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t length = end - begin;
    const auto bound = [&](std::uint64_t part)
    { return static_cast<std::uint32_t>(begin + length * part / parts); };
    const std::uint64_t sample = sweepSample();
    const auto checkPart = [&](std::uint32_t from, std::uint32_t to)
    {
        if (sample == 1)
            return check(from, to);
        constexpr std::uint64_t run = 64;
        for (std::uint64_t at = from; at < to; at += run * sample)
            check(static_cast<std::uint32_t>(at),
                  static_cast<std::uint32_t>(std::min<std::uint64_t>(at + run, to)));
    };
    std::vector<std::thread> threads;
    for (std::uint64_t part = 1; part < parts; ++part)
        threads.emplace_back(checkPart, bound(part), bound(part + 1));
    checkPart(bound(0), bound(1));
    for (auto& t : threads)
        t.join();
}

} // namespace testing_support
