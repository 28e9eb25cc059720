#pragma once

// For the format layers that must tell a host whether its state was read (the VST3's setState,
// the LV2's restore): the framework's setStateInformation answers nothing.
namespace juce
{
class AudioProcessor;
}

namespace lowmancer
{

// Restores a host state into a Lowmancer processor; false when the data is no state of ours (then
// nothing changed). Any other processor is handed the data and counts as restored.
bool restoreHostState(juce::AudioProcessor& processor, const void* data, int sizeInBytes);

} // namespace lowmancer
