/*
 * Keeps callbacks and sliders in step with parameters that may change on another thread. A change
 * on the constructing thread is passed on at once; others wait for the timer, which compares the
 * parameter with the value last shown. The slider attachment builds on this for one direction and
 * listens to the slider for the other, with updatingSlider stopping the echo between them.
 */
#include "editor/PolledAttachments.h"

namespace lowmancer
{

PolledParameterAttachment::PolledParameterAttachment(juce::RangedAudioParameter& p,
                                                     std::function<void(float)> callback)
    : parameter(p)
    , onChange(std::move(callback))
    , shown(p.getValue())
{
    parameter.addListener(this);
    startTimerHz(30);
}

PolledParameterAttachment::~PolledParameterAttachment()
{
    parameter.removeListener(this);
}

void PolledParameterAttachment::sendInitialUpdate()
{
    // Read once, so the callback gets the value that is recorded. A change arriving after this
    // read differs from shown and is caught by the timer.
    shown = parameter.getValue();
    if (onChange)
        onChange(parameter.convertFrom0to1(shown));
}

void PolledParameterAttachment::parameterValueChanged(int, float)
{
    // On the audio thread (a host's automation) nothing happens here: the timer catches up.
    if (std::this_thread::get_id() == messageThread)
        sendInitialUpdate();
}

void PolledParameterAttachment::timerCallback()
{
    if (parameter.getValue() != shown)
        sendInitialUpdate();
}

PolledSliderAttachment::PolledSliderAttachment(juce::RangedAudioParameter& p, juce::Slider& s)
    : parameter(p)
    , slider(s)
    , attachment(p,
                 [this](float value)
                 {
                     // setValue notifies synchronously and so reaches sliderValueChanged; the flag
                     // keeps the value from being written back to the parameter.
                     const juce::ScopedValueSetter<bool> updating(updatingSlider, true);
                     slider.setValue(value, juce::sendNotificationSync);
                 })
{
    slider.valueFromTextFunction = [&p](const juce::String& text)
    { return static_cast<double>(p.convertFrom0to1(p.getValueForText(text))); };
    slider.textFromValueFunction = [&p](double value)
    { return p.getText(p.convertTo0to1(static_cast<float>(value)), 0); };
    slider.setDoubleClickReturnValue(true, p.convertFrom0to1(p.getDefaultValue()));

    // The parameter's own mapping, carried over to doubles.
    const auto range = p.getNormalisableRange();
    // The slider passes its ends with each conversion. Copying the whole range and replacing just
    // the ends keeps its skew, interval and any custom mapping.
    const auto withEnds = [range](double start, double end)
    {
        auto copy = range;
        copy.start = static_cast<float>(start);
        copy.end = static_cast<float>(end);
        return copy;
    };
    juce::NormalisableRange<double> sliderRange(
        static_cast<double>(range.start), static_cast<double>(range.end),
        [withEnds](double start, double end, double normalised)
        { return static_cast<double>(withEnds(start, end).convertFrom0to1(static_cast<float>(normalised))); },
        [withEnds](double start, double end, double value)
        { return static_cast<double>(withEnds(start, end).convertTo0to1(static_cast<float>(value))); },
        [withEnds](double start, double end, double value)
        { return static_cast<double>(withEnds(start, end).snapToLegalValue(static_cast<float>(value))); });
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange(sliderRange);

    // The slider takes the parameter's value before this object listens to it, so setting up
    // writes nothing to the parameter.
    attachment.sendInitialUpdate();
    // setValue notifies nobody when the value is already equal, so a slider that overrides
    // valueChanged is told here.
    slider.valueChanged();
    slider.addListener(this);
}

PolledSliderAttachment::~PolledSliderAttachment()
{
    slider.removeListener(this);
}

void PolledSliderAttachment::sliderValueChanged(juce::Slider*)
{
    if (updatingSlider)
        return;
    // Compared in normalised form, so a slider notification that leaves the parameter's value as
    // it is does not reach the host.
    const float normalised = parameter.convertTo0to1(static_cast<float>(slider.getValue()));
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost(normalised);
}

} // namespace lowmancer
