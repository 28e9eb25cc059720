// A Windows plug-in host for the tests, run under Wine: JUCE's own hosting classes load the
// Windows VST3 or VST 2.4 as a Windows DAW would, and the test on the Linux side drives it one
// command a line on standard input; each command answers one line on standard output, "ok ..." or
// "error ...". Words with spaces are quoted ("LFO 1 WAVE"). Everything the test compares (renders, states,
// photographs) is done on the Linux side.
//
//   load vst3|vst2 PATH RATE BLOCK       -> ok NAME PARAMETERS
//   set NAME NORMALISED                  -> ok        (as a host's automation would; 0xXXXXXXXX
//                                                     gives the float's bits, exactly)
//   get NAME                             -> ok NORMALISED TEXT
//   render IN.wav OUT.wav                -> ok        (32-bit float WAV at the load's rate, from a
//                                                     fresh start)
//   save-state FILE | load-state FILE    -> ok
//   open-editor                          -> ok WIDTH HEIGHT   (a window at the screen's top left)
//   editor-size                          -> ok WIDTH HEIGHT
//   close-editor | unload                -> ok
//   folders                              -> ok "APPDATA" "APPLICATION DATA"   (the environment's
//                                                     %APPDATA% and the folder the framework names)
//   quit

#include "../support/WavFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

namespace
{
void answer(const juce::String& line)
{
    std::fputs((line + "\n").toRawUTF8(), stdout);
    std::fflush(stdout);
}

float valueOf(const juce::String& text)
{
    if (!text.startsWith("0x"))
        return text.getFloatValue();
    const auto bits = static_cast<juce::uint32>(text.substring(2).getHexValue64());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

class Host
{
public:
    juce::String handle(const juce::StringArray& words)
    {
        const auto& command = words[0];
        if (command == "load" && words.size() == 5)
            return load(words[1], words[2], words[3].getDoubleValue(), words[4].getIntValue());
        if (command == "unload")
        {
            closeEditor();
            plugin.reset();
            return "ok";
        }
        if (command == "folders")
            return "ok " + juce::SystemStats::getEnvironmentVariable("APPDATA", {}).quoted() + " " +
                   juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                       .getFullPathName()
                       .quoted();
        if (plugin == nullptr)
            return "error no plug-in loaded";
        if (command == "set" && words.size() == 3)
        {
            auto* p = find(words[1]);
            if (p == nullptr)
                return "error no parameter " + words[1];
            p->beginChangeGesture();
            p->setValueNotifyingHost(valueOf(words[2]));
            p->endChangeGesture();
            return "ok";
        }
        if (command == "get" && words.size() == 2)
        {
            auto* p = find(words[1]);
            return p == nullptr ? "error no parameter " + words[1]
                                : "ok " + juce::String(p->getValue(), 7) + " " + p->getCurrentValueAsText();
        }
        if (command == "render" && words.size() == 3)
            return render(juce::File(words[1]), juce::File(words[2]));
        if (command == "save-state" && words.size() == 2)
        {
            juce::MemoryBlock state;
            plugin->getStateInformation(state);
            return juce::File(words[1]).replaceWithData(state.getData(), state.getSize())
                       ? "ok"
                       : "error cannot write";
        }
        if (command == "load-state" && words.size() == 2)
        {
            juce::MemoryBlock state;
            if (!juce::File(words[1]).loadFileAsData(state))
                return "error cannot read " + words[1];
            plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            return "ok";
        }
        if (command == "open-editor")
            return openEditor();
        if (command == "editor-size")
            return editor == nullptr
                       ? "error no window"
                       : "ok " + juce::String(editor->getWidth()) + " " + juce::String(editor->getHeight());
        if (command == "close-editor")
        {
            closeEditor();
            return "ok";
        }
        return "error unknown command " + words.joinIntoString(" ");
    }

    void closeEditor()
    {
        if (editor == nullptr)
            return;
        editor->removeFromDesktop();
        plugin->editorBeingDeleted(editor.get());
        editor.reset();
    }

private:
    juce::String load(const juce::String& kind, const juce::String& path, double rate, int block)
    {
        closeEditor();
        plugin.reset();
        std::unique_ptr<juce::AudioPluginFormat> format;
        if (kind == "vst3")
            format = std::make_unique<juce::VST3PluginFormat>();
        else if (kind == "vst2")
            format = std::make_unique<juce::VSTPluginFormat>();
        else
            return "error unknown format " + kind;
        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile(types, path);
        if (types.isEmpty())
            return "error no plug-in in " + path;
        juce::String error;
        plugin = format->createInstanceFromDescription(*types[0], rate, block, error);
        if (plugin == nullptr)
            return "error " + error;
        sampleRate = rate;
        blockSize = block;
        plugin->setPlayConfigDetails(2, 2, rate, block);
        plugin->prepareToPlay(rate, block);
        return "ok " + plugin->getName() + " " + juce::String(plugin->getParameters().size());
    }

    juce::AudioProcessorParameter* find(const juce::String& name) const
    {
        for (auto* p : plugin->getParameters())
            if (p->getName(100) == name)
                return p;
        return nullptr;
    }

    juce::String render(const juce::File& in, const juce::File& out)
    {
        auto audio = testing_support::readWav(in);
        if (audio.getNumSamples() == 0)
            return "error cannot read " + in.getFullPathName();
        if (audio.getNumChannels() == 1)
        {
            audio.setSize(2, audio.getNumSamples(), true);
            audio.copyFrom(1, 0, audio, 0, 0, audio.getNumSamples());
        }

        // From a fresh start, as the offline renderer begins.
        plugin->releaseResources();
        plugin->prepareToPlay(sampleRate, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const int n = std::min(blockSize, audio.getNumSamples() - start);
            juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), 2, start, n);
            plugin->processBlock(block, midi);
        }
        return testing_support::writeWav(out, audio, sampleRate)
                   ? "ok"
                   : "error cannot write " + out.getFullPathName();
    }

    juce::String openEditor()
    {
        closeEditor();
        editor.reset(plugin->createEditorIfNeeded());
        if (editor == nullptr)
            return "error no editor";
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0);
        editor->setVisible(true);
        return "ok " + juce::String(editor->getWidth()) + " " + juce::String(editor->getHeight());
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    double sampleRate = 48000.0;
    int blockSize = 512;
};
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI framework;
    Host host;
    // Commands arrive on their own thread and run on the message thread, which the window needs.
    std::thread reader(
        [&host]
        {
            std::string line;
            while (std::getline(std::cin, line))
            {
                const auto words =
                    juce::StringArray::fromTokens(juce::String::fromUTF8(line.c_str()).trim(), " ", "\"");
                if (words.isEmpty())
                    continue;
                if (words[0] == "quit")
                    break;
                juce::WaitableEvent done;
                juce::MessageManager::callAsync(
                    [&]
                    {
                        auto unquoted = words;
                        for (auto& w : unquoted)
                            w = w.unquoted();
                        answer(host.handle(unquoted));
                        done.signal();
                    });
                done.wait();
            }
            juce::MessageManager::callAsync(
                [&host]
                {
                    host.closeEditor();
                    juce::MessageManager::getInstance()->stopDispatchLoop();
                });
        });
    juce::MessageManager::getInstance()->runDispatchLoop();
    reader.join();
    return 0;
}
