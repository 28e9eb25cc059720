/*
 * One box is shared by the watched sliders and fed from two sides: mouse events choose the current
 * slider and show its value, and value changes refresh the text while that slider stays current. A
 * single timer hides the box and forgets the slider. A message uses the same box and timer, and
 * its flag keeps the same slider's value from replacing it before the time is up.
 */
#include "editor/ValueReadout.h"

namespace lowmancer
{

ValueReadout::ValueReadout()
{
    setInterceptsMouseClicks(false, false);
    setVisible(false);
}

ValueReadout::~ValueReadout()
{
    // The sliders are held as plain pointers and used here, so they must outlive the readout.
    for (const auto& w : watched)
    {
        w.control->removeMouseListener(this);
        w.control->removeListener(this);
    }
}

void ValueReadout::watch(juce::Slider& control, const juce::String& prefix)
{
    watched.push_back({&control, prefix});
    control.addMouseListener(this, false);
    control.addListener(this);
}

juce::Slider* ValueReadout::watchedSlider(const juce::MouseEvent& e) const
{
    for (const auto& w : watched)
        if (w.control == e.eventComponent)
            return w.control;
    return nullptr;
}

void ValueReadout::show(juce::Slider& control, const juce::String& newText)
{
    showingMessage = false;
    current = &control;
    text = newText;
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    const juce::Font font(12.0f);
    const int w = font.getStringWidth(text) + 2 * padding;
    const auto area = parent->getLocalArea(&control, control.getLocalBounds());
    // Above the control if it fits, else below: a control at y 10 gives 10 - 2 - 18 = -10, so the
    // box goes under its bottom edge.
    int y = area.getY() - gap - boxHeight;
    if (y < 0)
        y = area.getBottom() + gap;
    const int x = juce::jlimit(0, juce::jmax(0, parent->getWidth() - w), area.getCentreX() - w / 2);
    setBounds(x, y, w, boxHeight);
    setVisible(true);
    toFront(false);
    repaint();
}

void ValueReadout::showValue(juce::Slider& control)
{
    // A slider that was not passed to watch() shows nothing here, while showMessage() works for it
    // too.
    for (const auto& w : watched)
        if (w.control == &control)
            show(control, w.prefix + control.getTextFromValue(control.getValue()));
}

void ValueReadout::showValueBriefly(juce::Slider& control)
{
    showValue(control);
    startTimer(lingerMilliseconds);
}

void ValueReadout::showMessage(juce::Slider& control, const juce::String& message)
{
    show(control, message);
    // Set after show(), which clears it.
    showingMessage = true;
    startTimer(messageMilliseconds);
}

void ValueReadout::mouseEnter(const juce::MouseEvent& e)
{
    if (auto* s = watchedSlider(e); s != nullptr && !(showingMessage && s == current))
    {
        // A hide still pending from an earlier exit would otherwise close the box under the
        // pointer.
        stopTimer();
        showValue(*s);
    }
}

void ValueReadout::mouseExit(const juce::MouseEvent& e)
{
    // A drag may leave the slider with the button held; the box then stays, and mouseUp starts the
    // timer.
    if (watchedSlider(e) != nullptr && !e.mods.isAnyMouseButtonDown())
        startTimer(lingerMilliseconds);
}

void ValueReadout::mouseDown(const juce::MouseEvent& e)
{
    mouseEnter(e);
}

void ValueReadout::mouseDrag(const juce::MouseEvent& e)
{
    mouseEnter(e);
}

void ValueReadout::mouseUp(const juce::MouseEvent& e)
{
    if (auto* s = watchedSlider(e); s != nullptr && !s->isMouseOver())
        startTimer(lingerMilliseconds);
}

void ValueReadout::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails&)
{
    mouseEnter(e);
}

void ValueReadout::sliderValueChanged(juce::Slider* slider)
{
    if (slider == current && isVisible() && !showingMessage)
        showValue(*slider);
}

void ValueReadout::timerCallback()
{
    stopTimer();
    setVisible(false);
    showingMessage = false;
    // With no current slider, value changes are ignored until something is shown again.
    current = nullptr;
    text.clear();
}

void ValueReadout::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(findColour(juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle(bounds, 3.0f);
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle(bounds.reduced(0.5f), 3.0f, 1.0f);
    g.setColour(findColour(juce::TooltipWindow::textColourId));
    g.setFont(juce::Font(12.0f));
    g.drawText(text, getLocalBounds(), juce::Justification::centred, false);
}

} // namespace lowmancer
