#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A built-in test signal, so the demo needs no sample files: two bars of a drum-and-bass figure
// (kick, snare, hats and a sawtooth bass) at 174 beats per minute, stereo, peaking at -1 dBFS.
juce::AudioBuffer<float> makeDemoSignal(double sampleRate);
