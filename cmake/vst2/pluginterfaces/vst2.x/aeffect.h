// VST 2.4 declarations for JUCE's VST2 wrapper and hosting code, taken from Debian's clean-room
// FST headers (package fst-dev).
#pragma once

#ifndef FST2VST
#define FST2VST 1
#endif

// FST declares the speaker arrangement with an open-ended array; JUCE's VST2 hosting code
// assumes room for eight speakers and writes past the end otherwise. Move FST's type aside and
// declare the fixed-size layout in its place.
#define VstSpeakerArrangement FstOpenVstSpeakerArrangement
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
