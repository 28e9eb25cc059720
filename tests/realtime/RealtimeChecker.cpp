// A real-time checker, preloaded (LD_PRELOAD) into a host: it stands between every library and the
// C library's memory, lock, wait, sleep and file functions, and counts the calls a thread makes
// while it is marked as the audio thread and the call comes from inside the watched plug-in (one
// of its frames is on the stack), per call site in the plug-in, for the test to name them. Nothing
// here allocates or locks while counting.

#include "RealtimeChecker.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

// Replaces C library functions with wrappers that call count() and then forward to the real
// function. A test first calls rtcheck_watch() to record the plug-in's code ranges, then brackets
// its audio work with rtcheck_audio_begin() and rtcheck_audio_end() on the thread concerned.
// count() ignores unmarked threads, walks the stack to see whether the plug-in made the call, and
// updates a total per kind and a table of call sites. rtcheck_count() and rtcheck_sites() read
// these out, and rtcheck_reset() clears them between runs.
extern "C"
{
    // Linked directly rather than looked up: dlsym can itself allocate, and a malloc that needed
    // dlsym first would call itself without end.
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void* __libc_memalign(size_t, size_t);
    void __libc_free(void*);
    int __pthread_mutex_lock(pthread_mutex_t*);
    int __pthread_rwlock_rdlock(pthread_rwlock_t*);
    int __pthread_rwlock_wrlock(pthread_rwlock_t*);
}

namespace
{
// Per thread, so marking one thread leaves the others uncounted; a depth rather than a flag, so
// marked sections can nest.
thread_local int audioDepth = 0;
// The stack walk may allocate or lock, which leads back into these wrappers; without this flag
// count() would recurse.
thread_local bool counting = false; // inside the checker itself

// Absolute addresses in this process; `end` is the first address past the range.
struct Range
{
    std::uintptr_t start = 0, end = 0;
};
std::array<Range, 8> pluginCode;
// Published last, after the ranges and the base are written. While it is 0, nothing is counted.
std::atomic<int> pluginRanges{0};
std::uintptr_t pluginBase = 0;

std::array<std::atomic<long>, RtCheckKindCount> counts{};

// A call site: the kind of call and the innermost frames inside the plug-in, innermost first.
// Only the one thread marked as the audio thread writes these.
constexpr int siteDepth = 4;
struct Site
{
    int kind = 0;
    std::array<std::uintptr_t, siteDepth> frames{};
    long count = 0;
};
// A fixed size, so that recording a site needs no memory. Once all 128 are taken, calls from new
// sites appear only in the totals.
std::array<Site, 128> sites;
std::atomic<int> usedSites{0};

bool inPlugin(std::uintptr_t address, int ranges)
{
    for (int r = 0; r < ranges; ++r)
        if (address >= pluginCode[static_cast<std::size_t>(r)].start &&
            address < pluginCode[static_cast<std::size_t>(r)].end)
            return true;
    return false;
}

// The C and C++ runtime libraries, through which a call may pass on its way here.
bool inRuntime(void* address)
{
    Dl_info info;
    // An address that belongs to no known object counts as outside the runtime, which ends the
    // skipping in pluginFrames().
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return false;
    // Matched as part of the path, so "/libc.so" also finds "/libc.so.6". The last name lets the
    // walk pass over a checker library with "rtcheck" in its path.
    for (const char* name : {"/libc.so", "/libstdc++.so", "/libgcc_s.so", "/libm.so", "/ld-linux", "rtcheck"})
        if (std::strstr(info.dli_fname, name) != nullptr)
            return true;
    return false;
}

// When the call was made by the plug-in's own code (the first frame outside the runtime libraries
// is the plug-in's), its innermost frames inside the plug-in as offsets into its file; how many.
// A call the host's code makes (a callback the plug-in calls into) is not the plug-in's.
int pluginFrames(std::array<std::uintptr_t, siteDepth>& found)
{
    // Pairs with the release in rtcheck_watch(): whoever sees the new number also sees the ranges
    // and base it belongs to.
    const int ranges = pluginRanges.load(std::memory_order_acquire);
    if (ranges == 0)
        return 0;
    void* frames[96];
    const int n = backtrace(frames, 96);
    // Entry 0 lies in the checker itself.
    int i = 1;
    while (i < n && inRuntime(frames[i]))
        ++i;
    // This frame decides who made the call. With the plug-in further out and host code here, the
    // call is the host's and is dropped.
    if (i >= n || !inPlugin(reinterpret_cast<std::uintptr_t>(frames[i]), ranges))
        return 0;
    int k = 0;
    // Frames outside the plug-in are stepped over rather than ending the walk, so plug-in frames
    // on the far side of a library or host function are still found.
    for (; i < n && k < siteDepth; ++i)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        // Subtracting the load address gives offsets that stay the same between runs, wherever the
        // loader puts the plug-in.
        if (inPlugin(address, ranges))
            found[static_cast<std::size_t>(k++)] = address - pluginBase;
    }
    return k;
}

void count(RtCheckKind kind)
{
    // The cheap test comes first: unmarked threads pay for no stack walk.
    if (audioDepth == 0 || counting)
        return;
    counting = true;
    std::array<std::uintptr_t, siteDepth> frames{};
    if (pluginFrames(frames) > 0)
    {
        counts[static_cast<std::size_t>(kind)].fetch_add(1, std::memory_order_relaxed);
        const int used = usedSites.load(std::memory_order_acquire);
        int i = 0;
        // A site matches only if the kind and all four frames agree. Unused frames are 0, so
        // shorter stacks compare correctly too.
        while (i < used && (sites[static_cast<std::size_t>(i)].kind != kind ||
                            sites[static_cast<std::size_t>(i)].frames != frames))
            ++i;
        if (i == used && used < static_cast<int>(sites.size()))
        {
            sites[static_cast<std::size_t>(i)].kind = kind;
            sites[static_cast<std::size_t>(i)].frames = frames;
            // Stored after the kind and frames are filled in, so a reader that loads the new
            // number finds a complete key.
            usedSites.store(used + 1, std::memory_order_release);
        }
        // False only when the table is full and holds no match; the total above has already been
        // raised.
        if (i < static_cast<int>(sites.size()))
            ++sites[static_cast<std::size_t>(i)].count;
    }
    counting = false;
}

// Finds the definition that follows this library in the search order, the one the caller would
// have reached without the checker.
template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Carries the search text in and the results out through the single void pointer that
// dl_iterate_phdr passes on.
struct FoundObject
{
    const char* needle;
    int ranges;
    std::uintptr_t base;
};

int findPlugin(dl_phdr_info* info, size_t, void* data)
{
    auto* found = static_cast<FoundObject*>(data);
    // Returning 0 moves on to the next loaded object; the 1 at the end stops at the first match.
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, found->needle) == nullptr)
        return 0;
    found->base = info->dlpi_addr;
    for (int i = 0; i < info->dlpi_phnum && found->ranges < static_cast<int>(pluginCode.size()); ++i)
    {
        const auto& header = info->dlpi_phdr[i];
        // Only executable segments matter, since return addresses point into code. A segment at
        // offset 0x1000 with size 0x2000 gives the range base + 0x1000 up to base + 0x3000.
        // Segments beyond the array's eight are left out.
        if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0)
            pluginCode[static_cast<std::size_t>(found->ranges++)] = {
                info->dlpi_addr + header.p_vaddr, info->dlpi_addr + header.p_vaddr + header.p_memsz};
    }
    return 1;
}
} // namespace

extern "C"
{

    int rtcheck_watch(const char* pathPart)
    {
        void* warmUp[4];
        backtrace(warmUp, 4); // loads the unwinder now, not on the audio thread
        // Turns matching off before findPlugin() overwrites the ranges.
        pluginRanges.store(0, std::memory_order_release);
        FoundObject found{pathPart, 0, 0};
        dl_iterate_phdr(findPlugin, &found);
        pluginBase = found.base;
        pluginRanges.store(found.ranges, std::memory_order_release);
        // 0 means no loaded object matched, and nothing will be counted; the plug-in must
        // therefore be loaded before this call.
        return found.ranges;
    }

    void rtcheck_audio_begin()
    {
        ++audioDepth;
    }

    // Must run on the thread that called begin, once for each begin: the depth belongs to the
    // thread, and count() treats any value other than 0 as marked.
    void rtcheck_audio_end()
    {
        --audioDepth;
    }

    // The sites are plain data, so call this only while no marked thread is running. The watched
    // ranges and the thread's depth are kept.
    void rtcheck_reset()
    {
        for (auto& c : counts)
            c.store(0);
        for (auto& s : sites)
            s = Site{};
        usedSites.store(0);
    }

    long rtcheck_count(RtCheckKind kind)
    {
        return counts[static_cast<std::size_t>(kind)].load();
    }

    // The caller provides room for `maximum` kinds and counts and four times as many frames: site
    // 2 fills frames[8] to frames[11]. Sites beyond `maximum` are left out, and the number written
    // is returned.
    int rtcheck_sites(int* kinds, unsigned long* frames, long* siteCounts, int maximum)
    {
        const int n = std::min(usedSites.load(std::memory_order_acquire), maximum);
        for (int i = 0; i < n; ++i)
        {
            const auto& site = sites[static_cast<std::size_t>(i)];
            kinds[i] = site.kind;
            for (int k = 0; k < siteDepth; ++k)
                frames[i * siteDepth + k] = site.frames[static_cast<std::size_t>(k)];
            siteCounts[i] = site.count;
        }
        return n;
    }

    // ---------------------------------------------------------------------------------------------
    // Memory

    void* malloc(size_t size)
    {
        count(RtCheckAllocation);
        return __libc_malloc(size);
    }

    void* calloc(size_t n, size_t size)
    {
        count(RtCheckAllocation);
        return __libc_calloc(n, size);
    }

    void* realloc(void* p, size_t size)
    {
        // One allocation whatever the arguments, even where the block shrinks or stays in place.
        count(RtCheckAllocation);
        return __libc_realloc(p, size);
    }

    void free(void* p)
    {
        // Freeing null does nothing, so it is no fault on the audio thread.
        if (p != nullptr)
            count(RtCheckFree);
        __libc_free(p);
    }

    void* memalign(size_t alignment, size_t size)
    {
        count(RtCheckAllocation);
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(size_t alignment, size_t size)
    {
        count(RtCheckAllocation);
        // Goes straight to the C library rather than through memalign() above, which would count
        // the call twice.
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** result, size_t alignment, size_t size)
    {
        count(RtCheckAllocation);
        *result = __libc_memalign(alignment, size);
        // This function reports failure by its return value rather than by a null result.
        return *result != nullptr ? 0 : ENOMEM;
    }

    // ---------------------------------------------------------------------------------------------
    // Locks and waits

    int pthread_mutex_lock(pthread_mutex_t* m)
    {
        count(RtCheckLock);
        return __pthread_mutex_lock(m);
    }

    int pthread_mutex_trylock(pthread_mutex_t* m)
    {
        // Looked up once, on the first call, and kept for later ones.
        static const auto real = next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
        // Counted whether or not the lock is obtained.
        count(RtCheckLock);
        return real(m);
    }

    int pthread_rwlock_rdlock(pthread_rwlock_t* l)
    {
        count(RtCheckLock);
        return __pthread_rwlock_rdlock(l);
    }

    int pthread_rwlock_wrlock(pthread_rwlock_t* l)
    {
        count(RtCheckLock);
        return __pthread_rwlock_wrlock(l);
    }

    int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
    {
        // glibc may hold two versions of this function under one name, the older with a different
        // layout of the condition variable. Asking for the version avoids handing it a variable it
        // would misread.
        static const auto real = reinterpret_cast<int (*)(pthread_cond_t*, pthread_mutex_t*)>(
            dlvsym(RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2"));
        count(RtCheckWait);
        return real(c, m);
    }

    int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
    {
        static const auto real =
            reinterpret_cast<int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*)>(
                dlvsym(RTLD_NEXT, "pthread_cond_timedwait", "GLIBC_2.3.2"));
        count(RtCheckWait);
        return real(c, m, t);
    }

    int sem_wait(sem_t* s)
    {
        static const auto real = next<int (*)(sem_t*)>("sem_wait");
        // Counted on entry, so a semaphore that is free at once still counts as a wait.
        count(RtCheckWait);
        return real(s);
    }

    int sem_timedwait(sem_t* s, const struct timespec* t)
    {
        static const auto real = next<int (*)(sem_t*, const struct timespec*)>("sem_timedwait");
        count(RtCheckWait);
        return real(s, t);
    }

    int sched_yield()
    {
        static const auto real = next<int (*)()>("sched_yield");
        count(RtCheckWait);
        return real();
    }

    // ---------------------------------------------------------------------------------------------
    // Sleeps

    int nanosleep(const struct timespec* t, struct timespec* rest)
    {
        static const auto real = next<int (*)(const struct timespec*, struct timespec*)>("nanosleep");
        // Counted whatever the length, a sleep of zero included.
        count(RtCheckSleep);
        return real(t, rest);
    }

    int clock_nanosleep(clockid_t clock, int flags, const struct timespec* t, struct timespec* rest)
    {
        static const auto real =
            next<int (*)(clockid_t, int, const struct timespec*, struct timespec*)>("clock_nanosleep");
        count(RtCheckSleep);
        return real(clock, flags, t, rest);
    }

    int usleep(useconds_t microseconds)
    {
        static const auto real = next<int (*)(useconds_t)>("usleep");
        count(RtCheckSleep);
        return real(microseconds);
    }

    unsigned int sleep(unsigned int seconds)
    {
        static const auto real = next<unsigned int (*)(unsigned int)>("sleep");
        count(RtCheckSleep);
        return real(seconds);
    }

    // ---------------------------------------------------------------------------------------------
    // Files (and any other descriptor: the audio thread writes no log either)

    // Counts an open call and reads the mode it carries when it creates a file.
    mode_t countedOpen(int flags, va_list args)
    {
        count(RtCheckFile);
        // O_TMPFILE shares a bit with O_DIRECTORY, so all its bits are compared; testing for any
        // of them would take a plain directory open for a creating one.
        const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
        // The mode is read only when the flags say the caller passed one; reading an absent
        // argument is undefined. Otherwise the 0 is passed on and ignored by the real call.
        return creates ? static_cast<mode_t>(va_arg(args, int)) : 0;
    }

    int open(const char* path, int flags, ...)
    {
        static const auto real = next<int (*)(const char*, int, ...)>("open");
        va_list args;
        va_start(args, flags);
        // The argument list is started and ended here, in the variadic function itself; the helper
        // only reads from it.
        const auto mode = countedOpen(flags, args);
        va_end(args);
        return real(path, flags, mode);
    }

    int open64(const char* path, int flags, ...)
    {
        static const auto real = next<int (*)(const char*, int, ...)>("open64");
        va_list args;
        va_start(args, flags);
        const auto mode = countedOpen(flags, args);
        va_end(args);
        return real(path, flags, mode);
    }

    int openat(int folder, const char* path, int flags, ...)
    {
        static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
        va_list args;
        va_start(args, flags);
        const auto mode = countedOpen(flags, args);
        va_end(args);
        return real(folder, path, flags, mode);
    }

    FILE* fopen(const char* path, const char* mode)
    {
        static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
        count(RtCheckFile);
        return real(path, mode);
    }

    FILE* fopen64(const char* path, const char* mode)
    {
        static const auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
        count(RtCheckFile);
        return real(path, mode);
    }

    int stat(const char* path, struct stat* result)
    {
        static const auto real = next<int (*)(const char*, struct stat*)>("stat");
        count(RtCheckFile);
        return real(path, result);
    }

    int lstat(const char* path, struct stat* result)
    {
        static const auto real = next<int (*)(const char*, struct stat*)>("lstat");
        count(RtCheckFile);
        return real(path, result);
    }

    int access(const char* path, int mode)
    {
        static const auto real = next<int (*)(const char*, int)>("access");
        count(RtCheckFile);
        return real(path, mode);
    }

    ssize_t read(int fd, void* buffer, size_t size)
    {
        static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
        // Counting before the real call leaves errno as that call set it; a stack walk afterwards
        // could change it.
        count(RtCheckFile);
        return real(fd, buffer, size);
    }

    ssize_t write(int fd, const void* buffer, size_t size)
    {
        static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
        // Takes in pipes, sockets and the standard streams too, since only the call is looked at
        // and not the descriptor.
        count(RtCheckFile);
        return real(fd, buffer, size);
    }

} // extern "C"
