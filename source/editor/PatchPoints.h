#pragma once

#include "editor/ParameterHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LowmancerAudioProcessor;

// An LFO's output jack: dragging from it starts a cable carrying its ModSource number.
class OutputPatchPoint : public juce::Component
{
public:
    explicit OutputPatchPoint(int sourceNumber);

    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override {}

    int getSource() const noexcept { return source; }

private:
    int source;
    std::unique_ptr<juce::Drawable> icon;
};

// A target's input jack: a cable dropped here sets the target's modulation source, a right-click
// removes it. The connection lives only in the parameter.
class InputPatchPoint : public juce::Component, public juce::DragAndDropTarget
{
public:
    InputPatchPoint(int targetNumber, LowmancerAudioProcessor& processor);

    bool isInterestedInDragSource(const SourceDetails&) override;
    void itemDragEnter(const SourceDetails&) override;
    void itemDragExit(const SourceDetails&) override;
    void itemDropped(const SourceDetails& details) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override {}

    int getTarget() const noexcept { return target; }
    const ParameterHandle& getSourceHandle() const noexcept { return sourceParameter; }
    bool isHighlighted() const noexcept { return dragOver; }

private:
    int target;
    ParameterHandle sourceParameter;
    bool dragOver = false;
    std::unique_ptr<juce::Drawable> icon;
};

// The cable from output (x1, y1) to input (x2, y2): a quadratic curve that sags from the output
// jack's side.
juce::Path modulationCable(juce::Point<int> from, juce::Point<int> to);
