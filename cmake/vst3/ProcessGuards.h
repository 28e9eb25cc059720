// Included into the framework's VST3 component (JuceVST3Component) by cmake/Vst3WrapperEdits.cmake,
// where its process was: what the framework's process did with a careless host's call.

// The framework read what a host got wrong as given (a negative count of samples, buses or
// channels, a bus array missing), and let two calls at once share its buffers and its processor.
// Such a call is refused: an overlapping one gets silence in its outputs, without waiting (no lock,
// no allocation) and without touching the processor.
tresult PLUGIN_API process(Vst::ProcessData& data) override
{
    if (!isReadable(data))
        return kInvalidArgument;

    if (processing.exchange(true, std::memory_order_acquire))
    {
        if (processSetup.symbolicSampleSize == Vst::kSample64)
            silenceOutputs<double>(data);
        else
            silenceOutputs<float>(data);

        return kResultFalse;
    }

    const ScopeGuard endOfCall{[this] { processing.store(false, std::memory_order_release); }};
    return processUnguarded(data);
}

private:
static bool isReadable(const Vst::ProcessData& data)
{
    const auto busesReadable = [](const Vst::AudioBusBuffers* buses, Steinberg::int32 count)
    {
        return count == 0 ||
               (count > 0 && buses != nullptr &&
                std::all_of(buses, buses + count, [](const auto& bus) { return bus.numChannels >= 0; }));
    };

    return data.numSamples >= 0 && busesReadable(data.inputs, data.numInputs) &&
           busesReadable(data.outputs, data.numOutputs);
}

template <typename FloatType>
static void silenceOutputs(Vst::ProcessData& data)
{
    for (Steinberg::int32 b = 0; b < data.numOutputs; ++b)
        if (auto** channels = getAudioBusPointer(detail::Tag<FloatType>{}, data.outputs[b]))
            for (Steinberg::int32 c = 0; c < data.outputs[b].numChannels; ++c)
                if (channels[c] != nullptr)
                    FloatVectorOperations::clear(channels[c], data.numSamples);
}

// The framework copied a block longer than it was prepared for into buffers of the prepared size,
// overrunning them: such a block is processed in pieces of the prepared size (nothing is
// allocated), each seeing the host's buses from its first sample on and the block's MIDI events
// that fall in it. The sound does not depend on how a block is cut; the block's parameter changes
// have applied at its start.
template <typename FloatType>
void processAudio(Vst::ProcessData& data)
{
    const auto pieceSize = preparedBlockSize.load(std::memory_order_relaxed);

    if (data.numSamples <= pieceSize)
        return processPiece<FloatType>(data);

    auto piece = data;

    if (!viewPiece<FloatType>(data, 0, piece)) // more buses or channels than the piece's lists hold
        return silenceOutputs<FloatType>(data);

    blockMidi.swapWith(midiBuffer);

    for (int start = 0; start < data.numSamples; start += pieceSize)
    {
        viewPiece<FloatType>(data, start, piece);
        piece.numSamples = jmin(pieceSize, data.numSamples - start);
        midiBuffer.clear();
        midiBuffer.addEvents(blockMidi, start, piece.numSamples, -start);
        processPiece<FloatType>(piece);
    }
}

// The host's buses from `start` on, in the piece's own bus and channel lists.
template <typename FloatType>
bool viewPiece(const Vst::ProcessData& data, int start, Vst::ProcessData& piece)
{
    auto& channels = pieceChannels(detail::Tag<FloatType>{});
    const auto numBuses = (size_t)data.numInputs + (size_t)data.numOutputs;

    if (numBuses > pieceBuses.size())
        return false;

    size_t used = 0;

    for (size_t b = 0; b < numBuses; ++b)
    {
        auto& bus = pieceBuses[b];
        bus = b < (size_t)data.numInputs ? data.inputs[b] : data.outputs[b - (size_t)data.numInputs];
        auto& busChannels = getAudioBusPointer(detail::Tag<FloatType>{}, bus);

        if (busChannels == nullptr)
            continue;

        if ((size_t)bus.numChannels > channels.size() - used)
            return false;

        for (size_t c = 0; c < (size_t)bus.numChannels; ++c)
            channels[used + c] = busChannels[c] != nullptr ? busChannels[c] + start : nullptr;

        busChannels = channels.data() + used;
        used += (size_t)bus.numChannels;
    }

    piece.inputs = pieceBuses.data();
    piece.outputs = pieceBuses.data() + data.numInputs;
    return true;
}

// The framework prepared its buffers for whatever size the host gave, 0 and -1 included, and
// tried to allocate what a host asking for blocks of 2^31 samples asked. A size of 0 or less keeps
// the one prepared before (at first the framework's 1024); one past 65536 is held there (longer
// blocks then come in pieces).
void preparePlugin(double sampleRate, int bufferSize, CallPrepareToPlay callPrepareToPlay)
{
    if (bufferSize > 0)
        preparedBlockSize = jmin(bufferSize, largestPreparedBlock);

    blockMidi.ensureSize(2048);
    preparePluginAtSize(sampleRate, preparedBlockSize, callPrepareToPlay);
}

std::array<float*, 128>& pieceChannels(detail::Tag<float>)
{
    return pieceChannels32;
}
std::array<double*, 128>& pieceChannels(detail::Tag<double>)
{
    return pieceChannels64;
}

static constexpr int largestPreparedBlock = 65536;
std::atomic<bool> processing{false};
std::atomic<int> preparedBlockSize{1024};
MidiBuffer blockMidi;
std::array<Vst::AudioBusBuffers, 16> pieceBuses;
std::array<float*, 128> pieceChannels32{};
std::array<double*, 128> pieceChannels64{};

public:
