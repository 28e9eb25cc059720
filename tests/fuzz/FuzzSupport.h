#pragma once

#include "plugin/LowmancerAudioProcessor.h"
#include "state/PluginState.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

// One processor for the whole fuzzing run, in a private HOME so that nothing touches real folders.
inline lowmancer::LowmancerAudioProcessor& fuzzProcessor()
{
    static lowmancer::LowmancerAudioProcessor* processor = []
    {
        static char home[] = "/tmp/lowmancer-fuzz-home-XXXXXX";
        if (mkdtemp(home) == nullptr)
            std::abort();
        setenv("HOME", home, 1);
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
