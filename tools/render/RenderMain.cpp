// lowmancer-render: runs Lowmancer's processor (the class the plug-ins use) over an audio file.

#include "Console.h"
#include "DemoSignal.h"
#include "InputCheck.h"
#include "LongPaths.h"
#include "OutputFile.h"

#include "model/DecimalNumber.h"
#include "plugin/LowmancerAudioProcessor.h"
#include "state/ParameterSet.h"
#include "state/PluginState.h"
#include "state/PresetLibrary.h"
#include "state/SafeFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <locale>
#include <optional>
#include <sstream>
#include <vector>

namespace
{
using render::shownPath;
using render::console::print;
using render::console::Stream;

// Printed as it stands by main. The limits and defaults in this text are not read by any code: the
// 512 comes from Settings, the 120 from renderFile, and the order of preset and settings from
// applySettings, so a change to one of those needs the same change here.
const char* const usage = R"(usage: lowmancer-render [options] IN OUT
       lowmancer-render --write-demo-signal OUT [--sample-rate N]
       lowmancer-render --list-parameters

Processes IN (WAV, RF64 or AIFF; mono or stereo; 8, 16, 24 or 32-bit integer or 32-bit float
samples) through Lowmancer at the file's own sample rate. Parameters start at their defaults.
OUT's name says its format: .wav is 32-bit float WAV (RF64 when longer than 4 GB), .aif or .aiff
is 24-bit AIFF (samples beyond full scale are clipped; at most 4 GB). OUT is written under a
short temporary name beside it and renamed into place only when it reads back whole: a full
disk, or SIGINT, SIGTERM or SIGHUP, leaves no partial file. A link is followed, and OUT may not
be IN under any name, nor a folder, device, pipe or socket. IN must be a regular file (pipes and
/dev/stdin are not read). An input that is damaged (a second format or audio chunk included),
cut short, cut short while rendering or in another sample format is refused, not padded with
silence. Any sample rate is rendered (below 126 Hz the DC blocker is a plain difference). Numbers
are plain decimals. On a terminal, renders longer than 30 seconds show their progress.

options:
  --preset FILE.lmp     load a preset file first; a plain NAME is looked up in your presets
                        folder as NAME.lmp when there is no such file here
  --set ID=VALUE        set a parameter in real units, e.g. --set Cutoff=2500 or Cutoff=2.5k or
                        Amplitude="-6 dB", or a choice by its number or its text in any case,
                        e.g. --set Filter_Type=bandpass or LFO_1_Synced_Rate=1/8
                        (repeatable, applied after the preset; identifiers and choices as
                        --list-parameters prints them)
  --bpm N               host tempo for tempo-synced LFOs (default: none, which means 120)
  --song-position BEATS render as if the song were playing, the file's first sample at this
                        beat (quarter notes from the song's start, at --bpm or 120), with the
                        LFOs following the song as "LFOS FOLLOW THE SONG" makes them
  --block N             block size in samples (default 512)
)";

// Thrown by value from any depth below main, which catches it, prints the message and returns the
// exit code. Code 2 stands for a wrong command line, code 1 for a file that could not be read,
// rendered or written.
struct Failure
{
    juce::String message;
    int exitCode;
};

// Turns a failed juce::Result into a Failure, so calls can be listed one after another and the
// first that fails ends the run. Pass 2 where the command line is at fault.
void check(const juce::Result& result, int exitCode = 1)
{
    if (result.failed())
        throw Failure{result.getErrorMessage(), exitCode};
}

// What parseArguments found, before any audio file is opened. An empty optional means the option
// was not given, which renderFile treats differently from a given value: with neither tempo nor
// song position the processor gets no play head.
struct Settings
{
    juce::File input, output;
    std::optional<juce::File> preset;
    juce::String presetArgument;               // as given, for looking a name up in the presets folder
    std::vector<std::pair<int, float>> values; // parameter index, real value
    std::optional<double> bpm;
    std::optional<double> songPosition;
    int blockSize = 512;
};

// A plain decimal number ("2500", "-6", "0.5", "1e3"); not hexadecimal, not "inf" or "nan".
std::optional<double> parseNumber(const juce::String& text)
{
    return lowmancer::decimal::read(text.trim().toStdString());
}

// Splits at the first "=" and gives back the parameter's index in parameterTable() with its real
// value. The value is not normalised here; applySettings does that. Spaces around the identifier
// are dropped, and its case must match the table.
std::pair<int, float> parseSetting(const juce::String& assignment)
{
    const auto id = assignment.upToFirstOccurrenceOf("=", false, false).trim();
    const auto valueText = assignment.fromFirstOccurrenceOf("=", false, false);
    if (!assignment.contains("="))
        throw Failure{"--set expects ID=VALUE, got \"" + assignment + "\"", 2};

    const auto& table = lowmancer::parameterTable();
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        if (id != table[i].id)
            continue;
        // A plain number is the parameter's real value (a choice's number); anything else reads
        // as it would typed into the window: "1.5k", "-6 dB", "bandpass", "1/8".
        auto value = parseNumber(valueText);
        if (!value.has_value())
            value = lowmancer::readValueText(table[i], valueText);
        const auto choices = lowmancer::choiceTexts(table[i]);
        if (!value.has_value())
            throw Failure{
                "value for " + id + " is not a number" +
                    (choices.isEmpty() ? juce::String() : " or one of " + choices.joinIntoString(", ")) +
                    ": \"" + valueText + "\"",
                2};
        // Both ends of the range are allowed. The check is made in real units, before the value is
        // narrowed to float.
        if (*value < table[i].start || *value > table[i].end)
            throw Failure{"value for " + id + " out of range: " + valueText + " (allowed " +
                              juce::String(table[i].start) + " to " + juce::String(table[i].end) + ")",
                          2};
        return {static_cast<int>(i), static_cast<float>(*value)};
    }
    throw Failure{"unknown parameter identifier \"" + id + "\" (see --list-parameters)", 2};
}

// Reads options and file names in any order; whatever does not start with "--" is a file name.
// Each wrong option throws with code 2 at once, and the file count is checked last, so an option's
// error is reported before a missing file.
Settings parseArguments(const juce::StringArray& args)
{
    Settings s;
    juce::StringArray files;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Steps i onto the option's value, so the loop does not read that value as an option of
        // its own. The value is taken whatever it looks like, which lets "--song-position -4"
        // work. When nothing follows, it throws before moving i.
        const auto next = [&]() -> juce::String
        {
            if (i + 1 >= args.size())
                throw Failure{a + " needs a value", 2};
            return args[++i];
        };
        if (a == "--preset")
        {
            s.presetArgument = next();
            s.preset =
                render::forSystem(juce::File::getCurrentWorkingDirectory().getChildFile(s.presetArgument));
        }
        else if (a == "--set")
            s.values.push_back(parseSetting(next()));
        else if (a == "--bpm")
        {
            const auto bpm = parseNumber(next());
            // Zero is refused because RenderTransport divides by the tempo; 1000 itself is
            // allowed.
            if (!bpm.has_value() || *bpm <= 0.0 || *bpm > 1000.0)
                throw Failure{"--bpm expects a tempo between 0 and 1000", 2};
            s.bpm = bpm;
        }
        else if (a == "--song-position")
        {
            const auto beats = parseNumber(next());
            if (!beats.has_value() || std::abs(*beats) > 1.0e9)
                throw Failure{"--song-position expects a number of beats", 2};
            s.songPosition = beats;
        }
        else if (a == "--block")
        {
            const auto block = parseNumber(next());
            // The floor comparison refuses fractions such as 512.5, while "1e3" passes as 1000.
            // With the range checked as well, the cast to int below is exact.
            if (!block.has_value() || *block < 1.0 || *block > 65536.0 || *block != std::floor(*block))
                throw Failure{"--block expects a whole number from 1 to 65536", 2};
            s.blockSize = static_cast<int>(*block);
        }
        else if (a.startsWith("--"))
            throw Failure{"unknown option " + a, 2};
        else
            files.add(a);
    }
    if (files.size() != 2)
        throw Failure{"expected an input and an output file", 2};
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    s.input = render::forSystem(cwd.getChildFile(files[0]));
    s.output = render::forSystem(cwd.getChildFile(files[1]));
    check(render::OutputFile::checkName(s.output), 2);
    // A plain name that is not a file here is a preset of the user's ("--preset Hollow_Ox").
    if (s.preset.has_value() && !s.preset->exists())
    {
        // "Hollow_Ox" and "Hollow_Ox.lmp" both end up as the name "Hollow_Ox" for the lookup. If
        // the presets folder has no such file either, s.preset keeps the path in the current
        // folder, and applySettings reports that one as missing.
        const auto extension = juce::String(".") + lowmancer::presets::fileExtension;
        auto name = s.presetArgument;
        if (name.endsWithIgnoreCase(extension))
            name = name.dropLastCharacters(extension.length());
        const auto mine = lowmancer::presets::presetFileIn(lowmancer::presets::getPresetsDirectory(), name);
        if (mine.existsAsFile())
            s.preset = mine;
    }
    return s;
}

// Takes the same steps as a render: name, target, open, write, commit. The empty File passed to
// checkTarget says there is no input to compare with. The whole signal is made in memory and
// written in a single call.
void writeDemoSignal(const juce::File& file, double sampleRate)
{
    const auto audio = makeDemoSignal(sampleRate);
    check(render::OutputFile::checkName(file), 2);
    check(render::OutputFile::checkTarget(file, {}));
    render::OutputFile output(file);
    check(output.open(sampleRate, audio.getNumChannels(), audio.getNumSamples()));
    check(output.write(audio, audio.getNumSamples()));
    check(output.commit());
}

// "rendering 40 %" on a terminal, for renders long enough to wait for; the file is read, processed
// and written block by block, so this covers all three.
class Progress
{
public:
    // Shown only when the error stream is a console and the audio is longer than 30 seconds: at
    // 48000 Hz that means more than 1440000 frames.
    Progress(juce::int64 totalFrames, double sampleRate)
        : total(totalFrames)
        , shown(render::console::isConsole(Stream::error) && totalFrames > sampleRate * 30.0)
    {
    }

    // Ends the progress line. This also runs while a Failure unwinds the stack, before main's
    // handler prints, so the error message starts on a line of its own.
    ~Progress()
    {
        if (shown && lastPercent >= 0)
            print(Stream::error, "\n");
    }

    // Prints only when the whole percentage changes, however small the blocks are. With 2646000
    // frames in total, 1058400 done gives 40. The product is formed in 64 bits before dividing,
    // and the divisor is kept at 1 or more. The carriage return writes each figure over the last.
    void reached(juce::int64 frames)
    {
        const int percent = static_cast<int>(100 * frames / std::max<juce::int64>(total, 1));
        if (shown && percent != lastPercent)
        {
            print(Stream::error, "\rrendering " + juce::String(percent) + " %");
            lastPercent = percent;
        }
    }

private:
    juce::int64 total;
    bool shown;
    int lastPercent = -1;
};

// What the renderer's "host" reports: a tempo, and with a song position a playing transport that
// moves on by each block.
class RenderTransport : public juce::AudioPlayHead
{
public:
    // The tempo must be above zero, as getPosition divides by it. Without a start beat, the
    // transport reports a tempo and nothing else.
    RenderTransport(double bpmToReport, std::optional<double> startBeat, double rate)
        : bpm(bpmToReport)
        , sampleRate(rate)
        , beats(startBeat)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm);
        if (beats.has_value())
        {
            info.setIsPlaying(true);
            info.setPpqPosition(*beats);
            // Seconds and samples are both worked out from the beat, so the three positions agree:
            // beat 8 at 120 beats per minute is 4 seconds, or sample 192000 at 48000 Hz.
            info.setTimeInSeconds(*beats * 60.0 / bpm);
            info.setTimeInSamples(static_cast<juce::int64>(std::llround(*beats * 60.0 / bpm * sampleRate)));
        }
        return info;
    }

    // Call once after each block with the frames it held. At 48000 Hz and 120 beats per minute,
    // 512 frames move the song on by 512 / 48000 * 2, about 0.0213 beats.
    void advance(int samples)
    {
        if (beats.has_value())
            *beats += samples / sampleRate * bpm / 60.0;
    }

private:
    double bpm, sampleRate;
    std::optional<double> beats;
};

// The order decides which value wins: defaults, then the preset, then the --set values in the
// order given, so the last of two settings for one parameter holds.
void applySettings(lowmancer::LowmancerAudioProcessor& processor, const Settings& s)
{
    auto& state = processor.getParameterState();
    // Whatever the user's start-up preset is, a render starts from the defaults.
    lowmancer::replaceParameterState(state, lowmancer::createDefaultStateTree());

    if (s.preset.has_value())
    {
        if (!s.preset->existsAsFile())
            throw Failure{"cannot read preset " + shownPath(*s.preset) + ": no such file", 1};
        juce::StringArray unread;
        const auto result = lowmancer::presets::loadPreset(*s.preset, state, &unread);
        if (result.failed())
            throw Failure{shownPath(*s.preset) + ": " + result.getErrorMessage(), 1};
        if (!unread.isEmpty())
            print(Stream::error, "lowmancer-render: " + shownPath(*s.preset) +
                                     ": values that are not numbers keep their defaults: " +
                                     unread.joinIntoString(", ") + "\n");
    }

    const auto& table = lowmancer::parameterTable();
    for (const auto& [index, value] : s.values)
    {
        // The index came from parseSetting's walk over this same table, so it is in range. The
        // host-side setter takes 0 to 1, hence the conversion from real units.
        auto* p = state.getParameter(table[static_cast<std::size_t>(index)].id);
        p->setValueNotifyingHost(p->convertTo0to1(value));
    }
}

// Runs the whole render: checks the input and target, opens the reader and the output, sets up the
// processor, then loops over blocks and commits. Every problem found here leaves as a Failure, so
// a return means success. The output is opened before the processor is built, so a length its
// format cannot hold is refused early.
int renderFile(const Settings& s)
{
    if (s.input.isDirectory())
        throw Failure{"cannot read " + shownPath(s.input) + ": is a directory", 1};
    if (!s.input.existsAsFile())
        throw Failure{"cannot read " + shownPath(s.input) + ": no such file", 1};
    if (!lowmancer::isRegularFile(s.input))
        throw Failure{
            "cannot read " + shownPath(s.input) +
                ": not a regular file (a pipe, device or socket); lowmancer-render reads files only",
            1};
    check(render::OutputFile::checkTarget(s.output, s.input));
    const auto damage = render::checkInputFile(s.input);
    if (damage.failed())
        throw Failure{"cannot read " + shownPath(s.input) + ": " + damage.getErrorMessage(), 1};

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(s.input));
    if (reader == nullptr)
        throw Failure{"cannot read " + shownPath(s.input) + ": not a WAV or AIFF file", 1};
    const int channels = static_cast<int>(reader->numChannels);
    if (channels != 1 && channels != 2)
        throw Failure{"cannot read " + shownPath(s.input) + ": unsupported channel count " +
                          juce::String(channels) + ": mono or stereo only",
                      1};
    const auto length = reader->lengthInSamples;
    const double sampleRate = reader->sampleRate;
    // The decoder reads silence where a file ends early: a file cut short while it is being
    // rendered is an error, not a quiet ending.
    const auto inputBytes = s.input.getSize();

    render::OutputFile output(s.output);
    check(output.open(sampleRate, channels, length));

    lowmancer::LowmancerAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    // Input and output get the same channel set, because each block is processed in place in one
    // buffer. The layout is set before prepareToPlay, which readies the processor for it.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    processor.setBusesLayout(layout);
    applySettings(processor, s);

    std::optional<RenderTransport> transport;
    if (s.bpm.has_value() || s.songPosition.has_value())
    {
        // A song position without --bpm still needs a tempo to turn beats into time, so 120 is
        // used.
        transport.emplace(s.bpm.value_or(120.0), s.songPosition, sampleRate);
        processor.setPlayHead(&*transport);
    }
    processor.getLfosFollowSong().store(s.songPosition.has_value());
    processor.setNonRealtime(true);
    processor.prepareToPlay(sampleRate, s.blockSize);

    // One block at a time from the file, through the processor and out: memory does not grow with
    // the file's length.
    juce::AudioBuffer<float> audio(channels, s.blockSize);
    juce::MidiBuffer midi;
    Progress progress(length, sampleRate);
    for (juce::int64 start = 0; start < length; start += s.blockSize)
    {
        // The last block may be short: 1200 frames in blocks of 512 are read as 512, 512 and 176.
        const int n = static_cast<int>(std::min<juce::int64>(s.blockSize, length - start));
        if (!reader->read(&audio, 0, n, start, true, channels > 1))
            throw Failure{"cannot read the audio of " + shownPath(s.input), 1};
        // Checked after each read and before that block is written, so silence decoded in place of
        // a lost tail does not reach the output.
        if (const auto nowBytes = s.input.getSize(); nowBytes < inputBytes)
            throw Failure{"cannot read " + shownPath(s.input) + ": it was cut short while being rendered (" +
                              juce::String(nowBytes) + " bytes, " + juce::String(inputBytes) +
                              " at the start)",
                          1};
        // A view of the first n frames of audio, not a copy: the processor sees the true length of
        // a short last block, and its result lands in audio, which is written below.
        juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), channels, 0, n);
        processor.processBlock(block, midi);
        // Moved on only after processing, so each block sees the position of its own first sample.
        if (transport.has_value())
            transport->advance(n);
        check(output.write(audio, n));
        progress.reached(start + n);
    }
    processor.releaseResources();
    // The transport was declared after the processor and is destroyed before it, so the processor
    // must let go of the pointer first.
    processor.setPlayHead(nullptr);
    check(output.commit());
    return 0;
}

// A number as a C++ stream writes it (six significant digits, "20", "0.5"), whatever the locale.
juce::String number(float value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// A choice's number is the parameter's start plus its place in the list, which is the number --set
// takes for it.
void listParameters()
{
    juce::String text;
    for (const auto& p : lowmancer::parameterTable())
    {
        text << p.id << "  " << number(p.start) << " .. " << number(p.end) << "  default "
             << number(p.defaultValue)
             << (juce::String(p.label).isNotEmpty() ? juce::String("  ") + p.label : juce::String());
        const auto texts = lowmancer::choiceTexts(p);
        for (int k = 0; k < texts.size(); ++k)
            text << (k == 0 ? "  " : ", ") << number(p.start + static_cast<float>(k)) << " " << texts[k];
        text << "\n";
    }
    print(Stream::output, text);
}
} // namespace

// The first argument selects the listing or the demo signal; anything else is a render. A help
// option wins wherever it stands. The JUCE initialiser comes first so that it outlives the
// processor made in renderFile.
int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto args = render::console::arguments(argc, argv);

    try
    {
        if (args.isEmpty() || args.contains("--help") || args.contains("-h"))
        {
            print(Stream::output, usage);
            return args.isEmpty() ? 2 : 0;
        }
        if (args[0] == "--list-parameters")
        {
            listParameters();
            return 0;
        }
        if (args[0] == "--write-demo-signal")
        {
            // Two forms only: OUT alone, or OUT followed by --sample-rate and its value. The order
            // is fixed, as this mode does not go through parseArguments.
            if (args.size() != 2 && !(args.size() == 4 && args[2] == "--sample-rate"))
                throw Failure{"--write-demo-signal expects OUT.wav [--sample-rate N]", 2};
            double rate = 44100.0;
            if (args.size() == 4)
            {
                const auto r = parseNumber(args[3]);
                if (!r.has_value() || *r < 8000.0 || *r > 384000.0)
                    throw Failure{"--sample-rate expects 8000 to 384000", 2};
                rate = *r;
            }
            writeDemoSignal(render::forSystem(juce::File::getCurrentWorkingDirectory().getChildFile(args[1])),
                            rate);
            return 0;
        }
        return renderFile(parseArguments(args));
    }
    catch (const Failure& f)
    {
        print(Stream::error, "lowmancer-render: " + f.message + "\n");
        if (f.exitCode == 2)
            print(Stream::error, "(lowmancer-render --help shows the usage)\n");
        return f.exitCode;
    }
}
