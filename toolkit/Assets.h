#pragma once

#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tsl
{

// A drawable made from one of the embedded SVG documents (nothing if it cannot be read), whose
// extent is the document's viewBox. The framework measures a drawing by what it contains, which
// would stretch a waveform icon's line across its margins; an empty frame on the viewBox keeps
// every placement (drawWithin, drawable buttons) working on the drawing as designed.
inline std::unique_ptr<juce::Drawable> drawableFrom(const char* data, int size)
{
    auto drawable = juce::Drawable::createFromImageData(data, static_cast<size_t>(size));
    if (auto* composite = dynamic_cast<juce::DrawableComposite*>(drawable.get()))
    {
        auto* frame = new juce::DrawablePath(); // owned by the composite
        juce::Path outline;
        outline.addRectangle(composite->getContentArea());
        frame->setPath(outline);
        frame->setFill(juce::Colours::transparentBlack);
        frame->setStrokeThickness(0.0f);
        composite->addAndMakeVisible(frame);
    }
    return drawable;
}

} // namespace tsl
