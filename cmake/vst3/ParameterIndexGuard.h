// Included into the framework's VST3 controller (JuceVST3EditController) by
// cmake/Vst3WrapperEdits.cmake.

// The framework's fault: the VST3 SDK's EditController, which JUCE's controller builds on, looks
// the index up with std::vector::at, whose exception for an index out of range ended in the host.
tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex, Vst::ParameterInfo& info) override
{
    if (!isPositiveAndBelow(paramIndex, parameters.getParameterCount()))
        return kInvalidArgument;

    return EditController::getParameterInfo(paramIndex, info);
}
