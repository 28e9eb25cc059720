#pragma once

#include "plugin/LowmancerAudioProcessor.h"
#include "state/PluginState.h"

#include <juce_events/juce_events.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

// One processor for the whole fuzzing run, in a private HOME so that nothing touches real folders.
inline lowmancer::LowmancerAudioProcessor& fuzzProcessor()
{
    static lowmancer::LowmancerAudioProcessor* processor = []
    {
        // The run's own home (run-fuzzer.sh removes it afterwards), or a new one.
        static char home[] = "/tmp/lowmancer-fuzz-home-XXXXXX";
        const char* given = std::getenv("LOWMANCER_FUZZ_HOME");
        if (given != nullptr && *given != 0)
            mkdir(given, 0700);
        else if (mkdtemp(home) == nullptr)
            std::abort();
        setenv("HOME", given != nullptr && *given != 0 ? given : home, 1);
        unsetenv("XDG_CONFIG_HOME");
        // Never shut down: the processor lives until the process ends.
        new juce::ScopedJuceInitialiser_GUI();
        return new lowmancer::LowmancerAudioProcessor();
    }();
    return *processor;
}

inline juce::MemoryBlock stateOf(lowmancer::LowmancerAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

// Each input starts from the same state: every parameter at a non-default value and a name.
inline void resetToBaseline(lowmancer::LowmancerAudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost(0.37f);
    p.getCurrentPreset().set("Baseline", "/baseline.lmp");
}

inline void check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}
