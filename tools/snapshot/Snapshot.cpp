// Renders Lowmancer's window into a PNG, optionally with parameters set first:
//
//     lowmancer-snapshot OUT.png [--size PERCENT] [--set Identifier=value]...
//
// --size draws the window at one of its sizes (100-200 %), as that size shows it.
// No display is needed: the window is painted into an image.

#include "editor/LowmancerAudioProcessorEditor.h"
#include "model/DecimalNumber.h"
#include "plugin/LowmancerAudioProcessor.h"
#include "state/PluginState.h"
#include "state/WindowSettings.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    if (argc < 2)
    {
        std::cerr << "usage: lowmancer-snapshot OUT.png [--size PERCENT] [--set Identifier=value]...\n";
        return 2;
    }

    lowmancer::LowmancerAudioProcessor processor;
    lowmancer::replaceParameterState(processor.getParameterState(), lowmancer::createDefaultStateTree());
    int percent = 100;
    for (int i = 2; i + 1 < argc; i += 2)
    {
        const juce::String assignment(argv[i + 1]);
        if (juce::String(argv[i]) == "--size")
        {
            percent = assignment.getIntValue();
            if (!lowmancer::windowsettings::isWindowSize(percent) || assignment != juce::String(percent))
            {
                std::cerr << "lowmancer-snapshot: no window size " << assignment << "\n";
                return 2;
            }
            continue;
        }
        auto* p =
            processor.getParameterState().getParameter(assignment.upToFirstOccurrenceOf("=", false, false));
        const auto value = lowmancer::decimal::read(
            assignment.fromFirstOccurrenceOf("=", false, false).trim().toStdString());
        if (juce::String(argv[i]) != "--set" || p == nullptr || !value.has_value())
        {
            std::cerr << "lowmancer-snapshot: cannot set " << assignment << "\n";
            return 2;
        }
        p->setValueNotifyingHost(p->convertTo0to1(static_cast<float>(*value)));
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    if (auto* timer = dynamic_cast<juce::Timer*>(editor.get()))
        timer->timerCallback(); // one polling tick, as 50 ms after opening
    // The window's one scale, drawn as vectors at the final size (what the size menu does, without
    // remembering the choice for the user).
    const auto image =
        editor->createComponentSnapshot(editor->getLocalBounds(), true, static_cast<float>(percent) / 100.0f);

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
