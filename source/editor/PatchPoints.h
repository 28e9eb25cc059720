#pragma once

#include "editor/ParameterHandle.h"
#include "editor/PolledAttachments.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lowmancer
{

// A cable is drawn from either end: from an LFO's output jack onto an input jack, or from an input
// jack onto an output jack. The dragged item says which end it started from.
class InputPatchPoint;

// An LFO's output jack: dragging from it starts a cable carrying its ModSource number; an input
// jack's cable dropped here connects that input to this source.
class OutputPatchPoint : public juce::Component,
                         public juce::DragAndDropTarget,
                         public juce::SettableTooltipClient
{
public:
    explicit OutputPatchPoint(ModSource source);

    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails&) override;
    void itemDragExit(const SourceDetails&) override;
    void itemDropped(const SourceDetails& details) override;

    ModSource getSource() const noexcept { return source; }
    bool isHighlighted() const noexcept { return dragOver; }

private:
    ModSource source;
    bool dragOver = false;
    std::unique_ptr<juce::Drawable> icon;
};

// A target's input jack: a cable dropped here sets the target's modulation source, a right-click
// removes it. The connection lives only in the parameter; onSourceChanged tells the window when it
// changes, whoever changed it.
class InputPatchPoint : public juce::Component,
                        public juce::DragAndDropTarget,
                        public juce::SettableTooltipClient
{
public:
    InputPatchPoint(ModTarget target, juce::AudioProcessorValueTreeState& state);

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails&) override;
    void itemDragExit(const SourceDetails&) override;
    void itemDropped(const SourceDetails& details) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    // Modulates this target by `newSource` (one gesture, one undo step).
    void connect(ModSource newSource) const;

    ModTarget getTarget() const noexcept { return target; }
    ModSource getSource() const noexcept { return source; }
    bool isHighlighted() const noexcept { return dragOver; }

    std::function<void()> onSourceChanged;

private:
    ModTarget target;
    ParameterHandle sourceParameter;
    ModSource source = ModSource::none;
    bool dragOver = false;
    std::unique_ptr<juce::Drawable> icon;
    PolledParameterAttachment attachment;
};

// The cable from output (x1, y1) to input (x2, y2): a quadratic curve that sags from the output
// jack's side.
juce::Path modulationCable(juce::Point<int> from, juce::Point<int> to);

} // namespace lowmancer
