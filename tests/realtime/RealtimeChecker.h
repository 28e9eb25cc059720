#pragma once

// What a host test asks of the preloaded real-time checker (RealtimeChecker.cpp). The functions
// are declared weak: without the checker preloaded they are null.

extern "C"
{

    enum RtCheckKind
    {
        RtCheckAllocation,
        RtCheckFree,
        RtCheckLock,
        RtCheckWait, // condition variables, semaphores, yielding
        RtCheckSleep,
        RtCheckFile, // opening, looking up, reading or writing any file or descriptor
        RtCheckKindCount
    };

    // Watches the loaded object whose path contains `pathPart`; returns its number of code ranges.
    __attribute__((weak)) int rtcheck_watch(const char* pathPart);
    // Marks the calling thread as the audio thread until the matching end.
    __attribute__((weak)) void rtcheck_audio_begin();
    __attribute__((weak)) void rtcheck_audio_end();
    __attribute__((weak)) void rtcheck_reset();
    __attribute__((weak)) long rtcheck_count(RtCheckKind kind);
    // The call sites seen and how often each called: for site i, kinds[i] is its RtCheckKind and
    // frames[i * 4 + k] its four innermost frames inside the plug-in (offsets into its file; 0 where
    // there are fewer).
    __attribute__((weak)) int rtcheck_sites(int* kinds, unsigned long* frames, long* counts, int maximum);
}
