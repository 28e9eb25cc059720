#include "plugin/Lv2Blocks.h"

#include <lv2/atom/util.h>

#include <algorithm>
#include <cstring>

namespace lowmancer::lv2
{
namespace
{
// Room for the events of a piece: the wrapper writes a parameter's change, a state change and
// nothing else (it takes no MIDI), well within the description's 10280 bytes.
constexpr std::size_t ownEventBytes = 16384;
} // namespace

uint32_t bufferLengthFor(std::optional<int64_t> announced) noexcept
{
    if (!announced.has_value() || *announced < 1 || *announced > static_cast<int64_t>(longestBuffer))
        return longestBuffer;
    return static_cast<uint32_t>(*announced);
}

Blocks::Blocks(const Wrapper& w, uint32_t bufferLength, uint32_t sequenceType, uint32_t chunkType)
    : wrapper(w)
    , length(bufferLength)
    , sequence(sequenceType)
    , chunk(chunkType)
    , silentInput(bufferLength, 0.0f)
    , unheardOutput(bufferLength, 0.0f)
    , ownEvents(ownEventBytes / sizeof(uint64_t), 0)
{
    emptyInput.atom.size = sizeof(LV2_Atom_Sequence_Body);
    emptyInput.atom.type = sequence;
    emptyOwnEvents();
    // Until the host connects them, the wrapper's ports are the layer's own.
    for (uint32_t i = 0; i < blockPorts; ++i)
        wrapper.connect(wrapper.handle, i, own(i));
}

void* Blocks::own(uint32_t index) noexcept
{
    if (index < 2)
        return silentInput.data();
    if (index < audioPorts)
        return unheardOutput.data();
    if (index == eventInput)
        return &emptyInput;
    return ownEvents.data();
}

// What the wrapper's port `index` is connected to for the piece starting `offset` frames into the
// host's block.
void* Blocks::wrapperPort(uint32_t index, uint32_t offset) noexcept
{
    if (host[index] == nullptr || (offset > 0 && index >= audioPorts))
        return own(index);
    if (index < audioPorts)
        return static_cast<float*>(host[index]) + offset;
    return host[index];
}

void Blocks::connect(uint32_t index, void* data) noexcept
{
    if (index >= blockPorts)
        return;
    host[index] = data;
    wrapper.connect(wrapper.handle, index, wrapperPort(index, 0));
}

// The wrapper takes an output sequence's size as the room it has.
void Blocks::emptyOwnEvents() noexcept
{
    auto* events = reinterpret_cast<LV2_Atom_Sequence*>(ownEvents.data());
    events->atom.size = static_cast<uint32_t>(ownEvents.size() * sizeof(uint64_t));
    events->atom.type = chunk;
}

void Blocks::appendOwnEvents(LV2_Atom_Sequence& out, uint32_t capacity, uint32_t offset) noexcept
{
    const auto* piece = reinterpret_cast<const LV2_Atom_Sequence*>(ownEvents.data());
    if (out.atom.type != sequence || piece->atom.type != sequence ||
        sizeof(LV2_Atom) + piece->atom.size > ownEvents.size() * sizeof(uint64_t))
        return;
    uint64_t used = sizeof(LV2_Atom) + lv2_atom_pad_size(out.atom.size);
    LV2_ATOM_SEQUENCE_FOREACH(piece, event)
    {
        const uint64_t bytes = sizeof(LV2_Atom_Event) + uint64_t{event->body.size};
        const uint64_t padded = (bytes + 7u) & ~uint64_t{7u};
        // Past the room the host gave, the rest is lost (as the wrapper loses its own).
        if (used + padded > capacity)
            break;
        auto* copy = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(&out) + used);
        std::memcpy(copy, event, bytes);
        copy->time.frames += offset;
        used += padded;
        out.atom.size = static_cast<uint32_t>(used - sizeof(LV2_Atom));
    }
}

void Blocks::run(uint32_t samples) noexcept
{
    auto* hostEvents = static_cast<LV2_Atom_Sequence*>(host[eventOutput]);
    if (hostEvents == nullptr)
        emptyOwnEvents();
    if (samples <= length)
    {
        wrapper.run(wrapper.handle, samples);
        return;
    }

    // The room the host gave for events, before the first piece writes its own there.
    const uint32_t capacity = hostEvents != nullptr ? hostEvents->atom.size : 0;
    for (uint32_t done = 0; done < samples;)
    {
        const uint32_t n = std::min(length, samples - done);
        if (done > 0)
        {
            for (uint32_t i = 0; i < blockPorts; ++i)
                wrapper.connect(wrapper.handle, i, wrapperPort(i, done));
            emptyOwnEvents();
        }
        wrapper.run(wrapper.handle, n);
        if (done > 0 && hostEvents != nullptr)
            appendOwnEvents(*hostEvents, capacity, done);
        done += n;
    }
    for (uint32_t i = 0; i < blockPorts; ++i)
        wrapper.connect(wrapper.handle, i, wrapperPort(i, 0));
}

void Blocks::silence(uint32_t samples) noexcept
{
    for (uint32_t i = 2; i < audioPorts; ++i)
        if (auto* out = static_cast<float*>(host[i]))
            std::fill_n(out, samples, 0.0f);
}
} // namespace lowmancer::lv2
