/*
 * Each intercepted request ends in noteAllocation, which raises a thread-local total while that
 * thread has a live counter. A ScopedAllocationCount remembers the total at its construction and
 * reports the difference, so the total is not reset and counters can nest. Construct, read and
 * destroy a counter on one thread, because another thread has its own total and its own number of
 * live counters.
 */
#include "AllocationCounter.h"

#include <cstdlib>

// The test executables count what the calling thread allocates while a counter is alive: through
// the sanitizers' allocation hook in sanitized builds (whose allocator must stay in charge), by
// interposing the C allocator, which both operator new and JUCE's HeapBlock use, otherwise.

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LOWMANCER_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LOWMANCER_SANITIZED_ALLOCATOR 1
#endif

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

#if LOWMANCER_SANITIZED_ALLOCATOR
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));

namespace
{
void onAllocation(const volatile void*, std::size_t)
{
    noteAllocation();
}

void onRelease(const volatile void*) {}

// Initialising this constant is what registers the hooks, during static initialisation; its value
// is not read.
[[maybe_unused]] const int hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease);
} // namespace
#else
extern "C"
{
    // glibc's own entry points: forwarding to them keeps the replacements below from calling
    // themselves, and the blocks still belong to the heap that glibc's free expects.
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void* __libc_memalign(std::size_t, std::size_t);
}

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
        // Counts as one allocation even when the block shrinks or stays in place.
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
#endif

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
    // With an outer counter started at 0 and an inner one at 2, three more allocations give 3
    // inside and 5 outside.
    return allocations - start;
}

} // namespace testing_support
