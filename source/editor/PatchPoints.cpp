/*
 * Lets the user route modulation by dragging between output and input jacks, and shapes the curve
 * of a cable. Whichever end the drag starts from, it finishes by writing the input's source
 * parameter; the attachment then updates source and calls onSourceChanged. An output jack stores
 * nothing about its connections.
 */
#include "editor/PatchPoints.h"
#include "model/Modulation.h"

#include "editor/ModuleColours.h"
#include "toolkit/Assets.h"

namespace lowmancer
{

namespace
{
std::unique_ptr<juce::Drawable> jackIcon(juce::Colour ring)
{
    auto icon = tsl::drawableFrom(BinaryData::jack_svg, BinaryData::jack_svgSize);
    if (icon != nullptr)
        icon->replaceColour(juce::Colours::white, ring);
    return icon;
}

void drawIcon(juce::Graphics& g, const juce::Drawable* icon, juce::Rectangle<float> area)
{
    if (icon != nullptr)
        icon->drawWithin(g, area, juce::RectanglePlacement::centred, 1.0f);
}

// The ring a jack shows while a cable's free end is over it.
void drawDropRing(juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.setColour(moduleColours.lfo);
    g.drawEllipse(bounds.toFloat().reduced(4.0f), 4.0f);
}

// A cable dragged from an input jack: what the output jacks accept.
const juce::String fromInputJack = "input";

void startCable(juce::Component& jack, const juce::var& description)
{
    // The framework ignores further requests while this drag is under way.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor(&jack))
        container->startDragging(description, &jack);
}

} // namespace

OutputPatchPoint::OutputPatchPoint(ModSource modSource)
    : source(modSource)
    , icon(jackIcon(moduleColours.lfo))
{
}

void OutputPatchPoint::mouseDrag(const juce::MouseEvent&)
{
    startCable(*this, juce::var(static_cast<int>(source)));
}

void OutputPatchPoint::paint(juce::Graphics& g)
{
    drawIcon(g, icon.get(), getLocalBounds().toFloat());
    if (dragOver)
        drawDropRing(g, getLocalBounds());
}

bool OutputPatchPoint::isInterestedInDragSource(const SourceDetails& details)
{
    // The text says which way the cable runs; the cast makes sure there is an input jack for
    // itemDropped to connect.
    return details.description == fromInputJack &&
           dynamic_cast<InputPatchPoint*>(details.sourceComponent.get()) != nullptr;
}

void OutputPatchPoint::itemDragEnter(const SourceDetails&)
{
    dragOver = true;
    repaint();
}

void OutputPatchPoint::itemDragExit(const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void OutputPatchPoint::itemDropped(const SourceDetails& details)
{
    if (auto* input = dynamic_cast<InputPatchPoint*>(details.sourceComponent.get()))
        input->connect(source);
    dragOver = false;
    repaint();
}

InputPatchPoint::InputPatchPoint(ModTarget modTarget, juce::AudioProcessorValueTreeState& state)
    : target(modTarget)
    , sourceParameter(state, modSourceIndex(modTarget))
    , icon(jackIcon(moduleColours.cable.withAlpha(1.0f)))
    , attachment(*sourceParameter.parameter,
                 [this](float value)
                 {
                     // source is set before the callback, so a listener that calls getSource sees
                     // the new value. The limit keeps the cast within the known sources.
                     source =
                         static_cast<ModSource>(juce::jlimit(0, numModSources - 1, juce::roundToInt(value)));
                     if (onSourceChanged)
                         onSourceChanged();
                 })
{
    // The attachment does not call back when constructed, so source is read here. onSourceChanged
    // is still empty at this point: the owner has to read the first state itself.
    attachment.sendInitialUpdate();
}

bool InputPatchPoint::isInterestedInDragSource(const SourceDetails& details)
{
    // Output jacks send a number and input jacks a text, so a cable from one input to another is
    // refused.
    return details.description.isInt();
}

void InputPatchPoint::itemDragEnter(const SourceDetails&)
{
    dragOver = true;
    repaint();
}

void InputPatchPoint::itemDragExit(const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void InputPatchPoint::itemDropped(const SourceDetails& details)
{
    const auto& description = details.description;
    if (description.isInt())
    {
        const int s = static_cast<int>(description);
        // The number becomes a parameter index, so one outside the sources is ignored. The
        // highlight below is cleared either way.
        if (s >= 0 && s < numModSources)
            sourceParameter.setIndex(s);
    }
    dragOver = false;
    repaint();
}

void InputPatchPoint::mouseDrag(const juce::MouseEvent& e)
{
    // The right button is kept for removing the cable in mouseUp.
    if (e.mods.isLeftButtonDown())
        startCable(*this, fromInputJack);
}

void InputPatchPoint::connect(ModSource newSource) const
{
    sourceParameter.setIndex(static_cast<int>(newSource));
}

void InputPatchPoint::mouseUp(const juce::MouseEvent& e)
{
    // Normalised 0 is the start of the range, the choice without a source.
    if (e.mods.isRightButtonDown())
        sourceParameter.setNormalised(0.0f);
}

void InputPatchPoint::paint(juce::Graphics& g)
{
    drawIcon(g, icon.get(), getLocalBounds().toFloat());
    if (dragOver)
        drawDropRing(g, getLocalBounds());
}

juce::Path modulationCable(juce::Point<int> from, juce::Point<int> to)
{
    // The control point is straight above or below the output jack, an eighth of the height
    // difference down from the higher jack. From (20, 100) to (200, 180) it is (20, 110). Jacks at
    // the same height put it on the output jack itself, which gives a straight line.
    const int controlY = std::min(from.y, to.y) + std::abs(from.y - to.y) / 8;
    juce::Path cable;
    cable.startNewSubPath(from.toFloat());
    cable.quadraticTo(juce::Point<int>(from.x, controlY).toFloat(), to.toFloat());
    return cable;
}

} // namespace lowmancer
