// Renders Lowmancer's window into a PNG, optionally with parameters set first:
//
//     lowmancer-snapshot OUT.png [--set Identifier=value]...
//
// No display is needed: the window is painted into an image.

#include "editor/LowmancerAudioProcessorEditor.h"
#include "plugin/LowmancerAudioProcessor.h"
#include "state/PluginState.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    if (argc < 2)
    {
        std::cerr << "usage: lowmancer-snapshot OUT.png [--set Identifier=value]...\n";
        return 2;
    }

    lowmancer::LowmancerAudioProcessor processor;
    lowmancer::replaceParameterState(processor.getParameterState(), lowmancer::createDefaultStateTree());
    for (int i = 2; i + 1 < argc; i += 2)
    {
        const juce::String assignment(argv[i + 1]);
        auto* p =
            processor.getParameterState().getParameter(assignment.upToFirstOccurrenceOf("=", false, false));
        if (juce::String(argv[i]) != "--set" || p == nullptr)
        {
            std::cerr << "lowmancer-snapshot: cannot set " << assignment << "\n";
            return 2;
        }
        p->setValueNotifyingHost(
            p->convertTo0to1(assignment.fromFirstOccurrenceOf("=", false, false).getFloatValue()));
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    if (auto* timer = dynamic_cast<juce::Timer*>(editor.get()))
        timer->timerCallback(); // one polling tick, as 50 ms after opening
    const auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);

    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    out.deleteFile();
    juce::FileOutputStream stream(out);
    if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, stream))
    {
        std::cerr << "lowmancer-snapshot: cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    processor.editorBeingDeleted(editor.get());
    std::cout << out.getFullPathName() << "\n";
    return 0;
}
