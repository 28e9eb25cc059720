/*
 * Drives the knobs' modulation rings from the parameters and the sound's latest readings. show()
 * starts or stops the timer, whose ticks run refresh(). That first judges from the update count
 * whether sound is running, then hides or updates the ring of each knob. Values are worked out in
 * parameter units and converted to 0..1 for the ring.
 */
#include "editor/ModulationDisplay.h"

#include "model/Modulation.h"

namespace lowmancer
{

ModulationDisplay::ModulationDisplay(juce::AudioProcessorValueTreeState& parameterState,
                                     const ModulationReadings& modulationReadings,
                                     const std::array<ModulatableKnob*, numModTargets>& modulatableKnobs)
    : parameters(parameterState)
    , readings(modulationReadings)
    , knobs(modulatableKnobs)
{
}

void ModulationDisplay::show(bool shouldShow)
{
    shown = shouldShow;
    if (shown)
        startTimerHz(framesPerSecond);
    else
        stopTimer();
    // Needed when hiding too: the timer has stopped, so this call is what takes the rings off the
    // knobs.
    refresh();
}

void ModulationDisplay::refresh()
{
    const auto count = readings.getUpdateCount();
    const auto time = juce::Time::getMillisecondCounter();
    if (count != lastUpdateCount)
    {
        lastUpdateCount = count;
        lastUpdateTime = time;
    }
    // A count of 0 is taken as no sound. The unsigned difference stays right when the millisecond
    // counter wraps; an update noted at 1000 counts as sounding up to 1249.
    const bool sounding = count != 0 && time - lastUpdateTime < staleAfterMilliseconds;
    for (auto* unit : knobs)
    {
        auto& ring = unit->modulationRing;
        if (!shown || unit->inputJack.getSource() == ModSource::none)
        {
            ring.setVisible(false);
            continue;
        }
        // The sweep runs from the knob's value towards the top of its range by the depth; the dot
        // is the value the sound used last (at the knob's value while there is no sound).
        auto* base = parameters.getParameter(parameterId(modTargetBaseIndex(unit->target)));
        auto* depth = parameters.getParameter(parameterId(modDepthIndex(unit->target)));
        const auto range = base->getNormalisableRange();
        const float from = range.convertFrom0to1(base->getValue());
        const float to = std::min(range.end, modulation::sweepEnd(unit->target, from,
                                                                  depth->convertFrom0to1(depth->getValue()),
                                                                  readings.getResonanceScale()));
        const float reading = readings.get(unit->target);
        // A reading that is not finite falls back to the knob's value, since clamping would not
        // reliably remove a NaN.
        const float now =
            sounding && std::isfinite(reading) ? juce::jlimit(range.start, range.end, reading) : from;
        ring.show(range.convertTo0to1(from), range.convertTo0to1(to), range.convertTo0to1(now));
        ring.setVisible(true);
    }
}

} // namespace lowmancer
