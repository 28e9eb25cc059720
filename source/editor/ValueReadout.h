#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace lowmancer
{

// The value of the control under the pointer, in a small box in the tooltip colours just above the
// control: shown while the pointer hovers over, drags or wheels a watched control, following every
// change, and gone shortly after the pointer leaves. A change made elsewhere (automation, a preset)
// shows nothing. It lies over the window's content and takes no clicks.
class ValueReadout : public juce::Component, private juce::Slider::Listener, private juce::Timer
{
public:
    static constexpr int lingerMilliseconds = 700;
    static constexpr int messageMilliseconds = 1500;
    static constexpr int boxHeight = 18, padding = 6, gap = 2;

    ValueReadout();
    ~ValueReadout() override;

    // Shows `prefix` and the control's value text (the text hosts show) for this control.
    void watch(juce::Slider& control, const juce::String& prefix = {});

    // Shows the control's value now, as if the pointer had just left it.
    void showValueBriefly(juce::Slider& control);
    // Shows a message by the control for a moment.
    void showMessage(juce::Slider& control, const juce::String& message);

    const juce::String& getText() const noexcept { return text; }

    void paint(juce::Graphics& g) override;

private:
    void show(juce::Slider& control, const juce::String& newText);
    void showValue(juce::Slider& control);
    juce::Slider* watchedSlider(const juce::MouseEvent& e) const;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails&) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void timerCallback() override;

    struct Watched
    {
        juce::Slider* control;
        juce::String prefix;
    };
    std::vector<Watched> watched;
    juce::Slider* current = nullptr;
    juce::String text;
    bool showingMessage = false;
};

} // namespace lowmancer
