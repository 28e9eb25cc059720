#include "AllocationCounter.h"

#include <cstdlib>

// The test executables interpose the C allocator, which both operator new and JUCE's HeapBlock
// use, and count what the calling thread allocates while a counter is alive.

extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void* __libc_memalign(std::size_t, std::size_t);
}

namespace
{
thread_local std::size_t allocations = 0;
thread_local int activeCounters = 0;

inline void noteAllocation()
{
    if (activeCounters > 0)
        ++allocations;
}
} // namespace

extern "C"
{
    void* malloc(std::size_t size)
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc(count, size);
    }

    void* realloc(void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc(p, size);
    }

    void* memalign(std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** result, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        *result = __libc_memalign(alignment, size);
        return *result != nullptr ? 0 : 12; // ENOMEM
    }
}

namespace testing_support
{

ScopedAllocationCount::ScopedAllocationCount()
    : start(allocations)
{
    ++activeCounters;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    --activeCounters;
}

std::size_t ScopedAllocationCount::count() const
{
    return allocations - start;
}

} // namespace testing_support
