#pragma once

#include <cstddef>

// Counts heap allocations made by the calling thread while a ScopedAllocationCount is alive.
namespace testing_support
{

class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    std::size_t count() const;

private:
    std::size_t start;
};

} // namespace testing_support
