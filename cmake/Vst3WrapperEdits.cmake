# Edits of the framework's Vst3 wrapper (see cmake/FrameworkCopies.cmake), each with its reason.
#
# JUCE 7.0.5's VST3 wrapper (and the VST3 SDK's EditController under it) fails hosts that break the
# VST3 rules the way hosts do: the faults below are all the framework's, and a plug-in must not take
# such a host down or lose its data. tests/careless/CarelessVst3Test.cpp makes each call. An edit
# here cannot hold a semicolon, so the longer pieces of code are files in cmake/vst3 that an edit
# includes into the wrapper's class.

set(lowmancer_vst3_edits "${CMAKE_CURRENT_LIST_DIR}/vst3")

# juce_VST3Common.h: ClientBufferMapperData::setUpInputChannels copied each bus's channel mapping
# (it holds a vector) in every block, an allocation on the audio thread; it is read in place.
lowmancer_framework_copy(lowmancer_vst3_common juce_audio_processors/format_types/juce_VST3Common.h REPLACE
    "const auto mapping = map[busIndex]" "const auto& mapping = map[busIndex]")

lowmancer_framework_copy(lowmancer_vst3_wrapper juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp REPLACE
    # The copy's includes: the edited juce_VST3Common.h and the product's restore; the framework's
    # headers beside the wrapper from their folder (the copy's own folder has none).
    "#include <juce_audio_processors/format_types/juce_VST3Common.h>"
    "#include \"${lowmancer_vst3_common}\"\n#include \"${PROJECT_SOURCE_DIR}/source/plugin/StateRestore.h\""
    "#include \"../utility/" "#include \"${lowmancer_juce_modules}/juce_audio_plugin_client/utility/"
    "#include \"juce_events/native/juce_linux_EventLoopInternal.h\""
    "#include <juce_events/native/juce_linux_EventLoopInternal.h>"

    # getParameterInfo threw out of the plug-in for an index out of range (the SDK's
    # EditController uses std::vector::at): it answers kInvalidArgument.
    "    tresult PLUGIN_API setComponentState (IBStream* stream) override"
    "   #include \"${lowmancer_vst3_edits}/ParameterIndexGuard.h\"\n    tresult PLUGIN_API setComponentState (IBStream* stream) override"

    # A parameter set to NaN (by the controller or in a block's changes) reached the processor and
    # the saved state: NaN is no value, and changes nothing.
    "            v = jlimit (0.0, 1.0, v)" "            v = std::isfinite (v) ? jlimit (0.0, 1.0, v) : valueNormalized"
    "    if (param.getValue() == newValue)" "    if (param.getValue() == newValue || ! std::isfinite (newValue))"

    # setBusArrangements answered `false` (kResultOk) to more buses than the plug-in has, and read
    # arrangements a host did not give (a negative count, a missing array): kResultFalse, nothing
    # changed.
    "        if (numIns > numInputBuses || numOuts > numOutputBuses)\n            return false"
    "        if (numIns > numInputBuses || numOuts > numOutputBuses || numIns < 0 || numOuts < 0\n            || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))\n            return kResultFalse"

    # setupProcessing took a sample rate of 0, below or NaN: kResultFalse, the setup stays.
    "        if (canProcessSampleSize (newSetup.symbolicSampleSize) != kResultTrue)"
    "        if (canProcessSampleSize (newSetup.symbolicSampleSize) != kResultTrue\n            || ! (newSetup.sampleRate > 0.0 && std::isfinite (newSetup.sampleRate)))"

    # process read a careless host's counts as given, overran the framework's buffers with a block
    # longer than prepared, and corrupted them when two calls overlapped; the prepared size took
    # 0, -1 and 2^31 (cmake/vst3/ProcessGuards.h, around the framework's own process, processAudio
    # and preparePlugin, which now handle one call, one piece and one size).
    "    tresult PLUGIN_API process (Vst::ProcessData& data) override"
    "   #include \"${lowmancer_vst3_edits}/ProcessGuards.h\"\n    tresult processUnguarded (Vst::ProcessData& data)"
    "    void processAudio (Vst::ProcessData& data)" "    void processPiece (Vst::ProcessData& data)"
    "    void preparePlugin (double sampleRate, int bufferSize, CallPrepareToPlay callPrepareToPlay)"
    "    void preparePluginAtSize (double sampleRate, int bufferSize, CallPrepareToPlay callPrepareToPlay)"

    # setState through a stream of short reads (an IBStream may return fewer bytes than asked) read
    # each piece into the start of the state, and answered kResultOk for data it could not read and
    # for data that is no state of ours; a size reported too small cut the state short. The stream
    # is read whole, from the start again without its size when that fails, a failed read fails
    # the restore, and the host hears whether the plug-in took the state
    # (cmake/vst3/HostStateRestore.h in place of the framework's setStateInformation).
    "state->read (block.getData(), static_cast<int32> (block.getSize()), &bytesRead) != kResultOk)\n                    break"
    "state->read (addBytesToPointer (block.getData(), len), static_cast<int32> (block.getSize()) - len, &bytesRead) != kResultOk\n                    || bytesRead < 0 || bytesRead > static_cast<int32> (block.getSize()) - len)\n                    return false"
    "            if (readFromUnknownStream (state))"
    "            if (state->seek (0, IBStream::kIBSeekSet, nullptr) == kResultTrue && readFromUnknownStream (state))"
    "    void loadStateData (const void* data, int size)" "    bool loadStateData (const void* data, int size)"
    "if (loadVST2CompatibleState ((const char*) data, size))\n            return"
    "if (loadVST2CompatibleState ((const char*) data, size))\n            return true"
    "        setStateInformation (data, size)" "        return setStateInformation (data, size)"
    "            loadStateData (block.getData(), (int) block.getSize())"
    "            if (! loadStateData (block.getData(), (int) block.getSize()))\n                return false"
    "        loadStateData (allData.getData(), (int) dataSize)"
    "        if (! loadStateData (allData.getData(), (int) dataSize))\n            return false"
    "    void setStateInformation (const void* data, int sizeAsInt)"
    "   #include \"${lowmancer_vst3_edits}/HostStateRestore.h\"\n   #if 0 // the framework's own, which HostStateRestore.h replaces\n    void setStateInformation (const void* data, int sizeAsInt)"
    "    }\n\n    //==============================================================================\n   #if JUCE_VST3_CAN_REPLACE_VST2\n    bool loadVST2VstWBlock"
    "    }\n   #endif\n\n    //==============================================================================\n   #if JUCE_VST3_CAN_REPLACE_VST2\n    bool loadVST2VstWBlock")

lowmancer_framework_copy(lowmancer_vst3_unit juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp REPLACE
    "#include \"VST3/juce_VST3_Wrapper.cpp\"" "#include \"${lowmancer_vst3_wrapper}\"")
lowmancer_compile_from(juce_audio_plugin_client_VST3 "juce_audio_plugin_client/juce_audio_plugin_client_VST3\\.cpp"
    "${lowmancer_vst3_unit}")
