# Edits of the framework's Lv2 wrapper (see cmake/FrameworkCopies.cmake), each with its reason.
#
# juce_LV2_Client.cpp (JUCE 7.0.5):
# - run() resizes its audio buffer to each block's length keeping the contents, and AudioBuffer
#   reallocates such a resize whenever the block is longer than the one before, on the audio thread.
#   The entry layer (source/plugin/Lv2HostAdapter.cpp) never runs the wrapper longer than the buffer
#   it prepared at instantiation, so the copy resizes without keeping the contents: within the
#   prepared buffer that never allocates (the inputs are copied in afresh each block).
# - retrieve() hands the host's state to setStateInformation and answers success whatever the data
#   was. The copy restores through lowmancer::restoreHostState and answers a failure (nothing
#   changed) when the data is no Lowmancer state.
# - Its generated JuceLV2Defines.h is found on the include path, not beside the copy.
lowmancer_framework_copy(lowmancer_lv2_client juce_audio_plugin_client/LV2/juce_LV2_Client.cpp REPLACE
    "#include \"JuceLV2Defines.h\""
    "#include <JuceLV2Defines.h>"
    "#include <fstream>"
    "#include <fstream>\n#include \"${PROJECT_SOURCE_DIR}/source/plugin/StateRestore.h\""
    "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), true, false, true)"
    "audio.setSize (audio.getNumChannels(), static_cast<int> (numSteps), false, false, true)"
    "processor->setStateInformation (block.getData(), (int) block.getSize())"
    "if (! lowmancer::restoreHostState (*processor, block.getData(), (int) block.getSize()))\n            return LV2_STATE_ERR_UNKNOWN")
lowmancer_framework_copy(lowmancer_lv2_unit juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp REPLACE
    "#include \"LV2/juce_LV2_Client.cpp\"" "#include \"${lowmancer_lv2_client}\"")
lowmancer_compile_from(juce_audio_plugin_client_LV2 "juce_audio_plugin_client/juce_audio_plugin_client_LV2\\.cpp"
    "${lowmancer_lv2_unit}")
