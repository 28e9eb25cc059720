/*
 * Gives editor tests a live processor with its editor window, built anew for each test from an
 * empty presets folder and no saved window settings. The files are cleared before the processor is
 * constructed, and TearDown dismantles the objects in reverse. The helpers change and read
 * parameters in their own units and render the window to an image, while the listener callbacks
 * append what a host would be told to gestures and changes in arrival order.
 */
#pragma once

#include "editor/LowmancerAudioProcessorEditor.h"
#include "plugin/LowmancerAudioProcessor.h"
#include "state/PresetLibrary.h"
#include "state/WindowSettings.h"

#include "../../support/MessagePump.h"
#include "../../support/MouseEvents.h"

#include <gtest/gtest.h>

using namespace lowmancer;

// A processor with its window open, and a record of the change gestures the host would see.
class EditorTest : public testing::Test, private juce::AudioProcessorListener
{
protected:
    void SetUp() override
    {
        // An empty presets folder: the window starts from the defaults ("INIT").
        lowmancer::presets::getPresetsDirectory().deleteRecursively();
        lowmancer::presets::getPresetsDirectory().createDirectory();
        // No remembered window size: windows open at 100 %.
        lowmancer::windowsettings::getSettingsFile().deleteFile();
        processor = std::make_unique<lowmancer::LowmancerAudioProcessor>();
        processor->addListener(this);
        editor.reset(
            dynamic_cast<lowmancer::LowmancerAudioProcessorEditor*>(processor->createEditorIfNeeded()));
        ASSERT_NE(editor, nullptr);
    }

    void TearDown() override
    {
        // The processor keeps a pointer to its active editor, so it has to drop that pointer
        // before the editor is destroyed.
        processor->editorBeingDeleted(editor.get());
        editor.reset();
        processor->removeListener(this);
        processor.reset();
    }

    // Converts from the parameter's own units to the 0..1 value a host uses. No gesture is opened,
    // so a call adds to changes but not to gestures.
    void set(const char* id, float realValue)
    {
        auto* p = processor->getParameterState().getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(realValue));
    }

    float get(const char* id) const
    {
        return processor->getParameterState().getRawParameterValue(id)->load();
    }
    juce::String text(const char* id) const
    {
        return processor->getParameterState().getParameter(id)->getCurrentValueAsText();
    }

    juce::Image render()
    {
        // Steps the timer by hand, so the picture does not depend on a timer having fired. Scale
        // 1.0 makes image pixels equal editor coordinates.
        editor->timerCallback();
        return editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    }

    struct Gesture
    {
        int index;
        bool begin;
    };
    std::vector<Gesture> gestures;
    std::vector<int> changes;

    std::unique_ptr<lowmancer::LowmancerAudioProcessor> processor;
    std::unique_ptr<lowmancer::LowmancerAudioProcessorEditor> editor;

private:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        changes.push_back(index);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        gestures.push_back({index, true});
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        gestures.push_back({index, false});
    }
};
