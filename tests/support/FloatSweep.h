#pragma once

#include <algorithm>
#include <cstdint>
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

// Runs check(from, to) over [begin, end) cut into one part per hardware thread, and returns when
// every part is done. check runs on several threads at once: it collects its findings in atomics.
template <typename Check>
void sweepInParallel(std::uint32_t begin, std::uint32_t end, const Check& check)
{
    const std::uint64_t parts = std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t length = end - begin;
    const auto bound = [&](std::uint64_t part)
    { return static_cast<std::uint32_t>(begin + length * part / parts); };
    std::vector<std::thread> threads;
    for (std::uint64_t part = 1; part < parts; ++part)
        threads.emplace_back(check, bound(part), bound(part + 1));
    check(bound(0), bound(1));
    for (auto& t : threads)
        t.join();
}

} // namespace testing_support
