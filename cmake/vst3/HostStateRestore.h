// Included into the framework's VST3 component (JuceVST3Component) by cmake/Vst3WrapperEdits.cmake,
// in place of its setStateInformation.

// The host's state: the plug-in's own, then (as the framework writes it) a zero, the framework's
// private part with the bypass, that part's size and the framework's identifier. The framework's
// faults: it set the bypass from whatever data it was handed before the plug-in had read its
// part, it read the private part wherever a size the data gave pointed, and it could not tell the
// host that the data was no state of ours. Now the private part is read only when it fits in the
// data, only once the plug-in has taken its own part, and the host hears whether it did.
bool setStateInformation(const void* data, int sizeAsInt)
{
    bool unusedState = false;
    auto& flagToSet = juceVST3EditController != nullptr ? juceVST3EditController->inSetState : unusedState;
    const ScopedValueSetter<bool> scope(flagToSet, true);

    const auto* bytes = static_cast<const char*>(data);
    auto size = (size_t)jmax(0, sizeAsInt);
    const auto identifierSize = std::strlen(kJucePrivateDataIdentifier);
    const auto framing = identifierSize + 2 * sizeof(uint64);
    const char* privateData = nullptr;
    size_t privateSize = 0;

    if (bytes != nullptr && size >= framing &&
        std::memcmp(bytes + size - identifierSize, kJucePrivateDataIdentifier, identifierSize) == 0)
    {
        uint64 declaredSize = 0;
        std::memcpy(&declaredSize, bytes + size - identifierSize - sizeof(uint64), sizeof(uint64));
        declaredSize = ByteOrder::swapIfBigEndian(declaredSize);

        // A private part that does not fit is none: the plug-in's own part says where it ends.
        if (declaredSize <= size - framing)
        {
            privateSize = (size_t)declaredSize;
            size -= framing + privateSize;
            privateData = bytes + size + sizeof(uint64);
        }
    }

    if (size == 0 || !lowmancer::restoreHostState(*pluginInstance, data, (int)size))
        return false;

    if (privateSize > 0)
        setJucePrivateStateInformation(privateData, (int)privateSize);

    return true;
}
