#include "plugin/LowmancerAudioProcessor.h"

#include "plugin/StateRestore.h"

#include "editor/LowmancerAudioProcessorEditor.h"
#include "model/ProductInfo.h"
#include "state/ParameterSet.h"
#include "state/PluginState.h"
#include "state/PresetLibrary.h"

#include <algorithm>
#include <cmath>

namespace lowmancer
{

namespace
{
// A value outside its range (or not a number) from a misbehaving host becomes the nearest end.
float withinRange(float value, const ParameterInfo& info) noexcept
{
    if (!(value >= info.start))
        return info.start;
    if (!(value <= info.end))
        return info.end;
    return value;
}

// Where a playing song is, in beats: the host's musical position where it gives one (its sample
// count may not be the song's: LMMS counts the samples it has processed), else its time (in
// seconds, or in samples) at the host's tempo (Ardour tells an LV2 its bar and beat in the bar,
// which the framework does not pass on). Nothing while stopped or without any position.
std::optional<SignalChain::SongPosition> songPositionOf(const juce::AudioPlayHead::PositionInfo& position,
                                                        std::optional<double> bpm, double sampleRate)
{
    if (!position.getIsPlaying())
        return std::nullopt;
    if (const auto beats = position.getPpqPosition(); beats.hasValue() && std::isfinite(*beats))
        return SignalChain::SongPosition{*beats};
    std::optional<double> seconds;
    if (const auto s = position.getTimeInSeconds(); s.hasValue() && std::isfinite(*s))
        seconds = *s;
    else if (const auto samples = position.getTimeInSamples(); samples.hasValue() && sampleRate > 0.0)
        seconds = static_cast<double>(*samples) / sampleRate;
    if (!seconds.has_value())
        return std::nullopt;
    return SignalChain::SongPosition{*seconds * std::max(1.0, bpm.value_or(120.0)) / 60.0};
}
std::atomic<LowmancerAudioProcessor*> newest{nullptr};
} // namespace

LowmancerAudioProcessor::LowmancerAudioProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    , parameters(*this, nullptr, "Lowmancer", createParameterLayout())
    , presetLibrary(presets::getPresetsDirectory(), parameters, currentPreset)
    , editHistory(parameters, currentPreset)
{
    for (const auto& info : parameterTable())
        rawValues[static_cast<std::size_t>(info.index)] = parameters.getRawParameterValue(info.id);

    startAsNew();
    newest.store(this);
}

void LowmancerAudioProcessor::startAsNew()
{
    // The framework builds its first tree in its own order; saved state lists the parameters in
    // host order.
    replaceParameterState(parameters, createDefaultStateTree());
    lfosFollowSong.store(false);
    // An LV2 host owns a port for each parameter, and the ports start at the factory start-up
    // preset as the plug-in carries it: so does an LV2 instance (the user's default is a click away
    // in the preset list). Elsewhere a new instance starts at the user's default.
    if (wrapperType == wrapperType_LV2)
    {
        presetLibrary.installFactoryBank();
        presetLibrary.loadFactoryPreset(presets::fallbackName);
    }
    else
        presetLibrary.loadStartupPreset(presets::fallbackName);
}

void LowmancerAudioProcessor::setOwnTempo(double bpm) noexcept
{
    if (std::isfinite(bpm))
        ownTempo.store(std::clamp(bpm, lowestOwnTempo, highestOwnTempo), std::memory_order_relaxed);
}

LowmancerAudioProcessor::~LowmancerAudioProcessor()
{
    auto* self = this;
    newest.compare_exchange_strong(self, nullptr);
}

LowmancerAudioProcessor* LowmancerAudioProcessor::newestInstance() noexcept
{
    return newest.load();
}

const juce::String LowmancerAudioProcessor::getName() const
{
    return product::name;
}

void LowmancerAudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    chain.prepare(sampleRate, maximumExpectedSamplesPerBlock);
}

void LowmancerAudioProcessor::releaseResources() {}

bool LowmancerAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // One input and one output bus, {1 in, 1 out} or {2 in, 2 out}.
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return in == out && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

BlockParameters LowmancerAudioProcessor::readParameters() const noexcept
{
    std::array<float, numParameters> read;
    for (const auto& info : parameterTable())
    {
        const auto i = static_cast<std::size_t>(info.index);
        read[i] = withinRange(rawValues[i]->load(std::memory_order_relaxed), info);
    }
    return BlockParameters(read);
}

void LowmancerAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    std::optional<double> bpm;
    std::optional<SignalChain::SongPosition> song;
    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            if (const auto hostBpm = position->getBpm())
                bpm = *hostBpm;
            song = songPositionOf(*position, bpm, getSampleRate());
        }
    }
    else
    {
        bpm = ownTempo.load(std::memory_order_relaxed);
    }
    chain.updateTempo(bpm);
    const bool followSong = lfosFollowSong.load(std::memory_order_relaxed);
    chain.setLfosFollowSong(followSong);

    const int numSamples = buffer.getNumSamples();
    const int inputs = std::min(getTotalNumInputChannels(), buffer.getNumChannels());
    for (int c = inputs; c < buffer.getNumChannels(); ++c)
        buffer.clear(c, 0, numSamples);

    chain.setParameters(readParameters());
    if (followSong && song.has_value())
        chain.placeLfosInSong(*song);
    chain.process(buffer.getArrayOfWritePointers(), inputs, numSamples);
}

double LowmancerAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool LowmancerAudioProcessor::acceptsMidi() const
{
    // MIDI is declared, and never read, where hosts expect an effect to take it (the VST 2.4
    // capability answers, the VST3 event bus). The LV2 declares none: LV2 hosts treat an input
    // that carries MIDI as a MIDI port, and Ardour then gives it no song position on an audio track.
    return wrapperType != wrapperType_LV2;
}

bool LowmancerAudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* LowmancerAudioProcessor::createEditor()
{
    return new LowmancerAudioProcessorEditor(
        *this, EditorContext{presetLibrary, editHistory, chain.getModulationReadings(), lfosFollowSong,
                             wrapperType != wrapperType_Standalone});
}

bool LowmancerAudioProcessor::hasEditor() const
{
    return true;
}

int LowmancerAudioProcessor::getNumPrograms()
{
    return 1;
}

int LowmancerAudioProcessor::getCurrentProgram()
{
    return 0;
}

void LowmancerAudioProcessor::setCurrentProgram(int) {}

// One program, named after the current preset: hosts show the name where they list programs, and
// the sessions saved before keep loading (a list of programs would add a program parameter).
const juce::String LowmancerAudioProcessor::getProgramName(int)
{
    return currentPreset.getName();
}

void LowmancerAudioProcessor::changeProgramName(int, const juce::String&) {}

void LowmancerAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    writeHostState(parameters, currentPreset.getName(), lfosFollowSong.load(), destData);
}

void LowmancerAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    restoreState(data, sizeInBytes);
}

bool LowmancerAudioProcessor::restoreState(const void* data, int sizeInBytes)
{
    auto state = readHostState(data, sizeInBytes);
    if (!state.has_value())
        return false;
    if (state->presetName.has_value())
        currentPreset.setName(*state->presetName);
    lfosFollowSong.store(state->lfosFollowSong);
    replaceParameterState(parameters, state->tree);
    // The sound as the project left it is the current preset's, changes and all.
    currentPreset.setValues(normalisedValuesOf(parameters));
    return true;
}

bool restoreHostState(juce::AudioProcessor& processor, const void* data, int sizeInBytes)
{
    if (auto* lowmancer = dynamic_cast<LowmancerAudioProcessor*>(&processor))
        return lowmancer->restoreState(data, sizeInBytes);
    processor.setStateInformation(data, sizeInBytes);
    return true;
}

} // namespace lowmancer

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new lowmancer::LowmancerAudioProcessor();
}
