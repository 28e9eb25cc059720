/*
 * Replaces LookAndFeel_V2's drawing and measuring hooks for scrollbars, buttons, tree views, popup
 * menus, combo boxes, sliders and tabs. JUCE components call these hooks when they paint or lay
 * themselves out, so a change here shows up in each component that uses this look. Hooks that are
 * not overridden keep their LookAndFeel_V2 behaviour.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsl
{

// The toolkit's drawing style: dark grey, light grey and teal, every font in the embedded Roboto
// Medium (see TslTypeface for the characters it lacks).
class TslLook : public juce::LookAndFeel_V2
{
public:
    TslLook();
    ~TslLook() override;

    // The value label of a slider that asks for a text box.
    class SliderLabelComp : public juce::Label
    {
    public:
        SliderLabelComp();
        ~SliderLabelComp() override = default;

        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void paint(juce::Graphics& g) override;
    };

    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize(juce::ScrollBar&) override;
    // JUCE resolves fonts through the default look and feel, not through the look of the component
    // being painted, so this override takes effect only while this look is installed as the
    // default.
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font&) override;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;

    void drawTreeviewPlusMinusBox(juce::Graphics&, const juce::Rectangle<float>& area,
                                  juce::Colour backgroundColour, bool isOpen, bool isMouseOver) override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow(juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;

    // sliderPos and its minimum and maximum are pixel positions along the track, not slider
    // values; the latter two matter for the two-value and three-value styles.
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                          juce::Slider&) override;
    void drawLinearSliderBackground(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                    juce::Slider&) override;
    void drawLinearSliderThumb(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                               juce::Slider&) override;
    // sliderPosProportional runs from 0 to 1 and maps linearly onto the two angles: with 1.2 pi
    // and 2.8 pi, 0.5 gives 2 pi, which is twelve o'clock.
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    // The slider takes ownership of the returned label and deletes it.
    juce::Label* createSliderTextBox(juce::Slider&) override;

    // The inherited drawTabButton moves this path to the tab's active area before passing it to
    // fillTabButtonShape, so build it relative to that area's top left corner.
    void createTabButtonShape(juce::TabBarButton&, juce::Path&, bool isMouseOver, bool isMouseDown) override;
    void fillTabButtonShape(juce::TabBarButton&, juce::Graphics&, const juce::Path&, bool isMouseOver,
                            bool isMouseDown) override;

protected:
    // A knob whose value wedge runs from wedgeFrom to wedgeTo (rotary angles, 0 at twelve o'clock).
    void drawKnob(juce::Graphics&, int x, int y, int width, int height, float valueAngle, float wedgeFrom,
                  float wedgeTo, juce::Slider&);

    // The background, sheen and outline around a linear slider's value bar.
    void drawBarTrack(juce::Graphics&, juce::Rectangle<int> area, juce::Slider&);
    void drawBarSheenAndOutline(juce::Graphics&, juce::Rectangle<int> area);

private:
    // Reference-counted, so a font that still holds the typeface keeps it alive after this look is
    // gone.
    juce::Typeface::Ptr typeface;
};

} // namespace tsl
