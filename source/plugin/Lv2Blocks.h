#pragma once

// The LV2 module's audio blocks, whatever the host makes of them. JUCE's wrapper allocates a buffer
// of whatever maximum block length the host announces (gigabytes for an absurd one; a negative one
// throws out of instantiate), refuses a host that does not promise bounded blocks, and grows its
// buffer on the audio thread for a block longer than that. The entry layer hands the wrapper a
// buffer length of its own choosing (`bufferLengthFor`) and runs each host block through it in
// pieces no longer than that buffer (`Blocks`), with the same samples as blocks of that length.

#include <lv2/atom/atom.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace lowmancer::lv2
{
// The longest buffer the wrapper is given: 8192 frames, the longest block the LV2 hosts we know
// announce (Ardour's and Carla's largest period, Audacity's block), 64 kB of stereo audio. Longer
// blocks (offline renders, hosts that announce none) are run in pieces of this length, each long
// enough that the wrapper's work per block is nothing beside the sound's.
constexpr uint32_t longestBuffer = 8192;

// The wrapper's buffer length for the maximum block length a host announces: the announced one
// from 1 to `longestBuffer`, else (none, zero, negative or longer) `longestBuffer`.
uint32_t bufferLengthFor(std::optional<int64_t> announced) noexcept;

// The wrapper's ports that blocks go through (audio in 0-1, audio out 2-3, events in and out).
constexpr uint32_t audioPorts = 4, eventInput = 4, eventOutput = 5, blockPorts = 6;

// The wrapper's calls that a block's pieces are run with.
struct Wrapper
{
    void* handle = nullptr;
    void (*connect)(void* handle, uint32_t index, void* data) = nullptr;
    void (*run)(void* handle, uint32_t samples) = nullptr;
};

// One instance's blocks: the host's connections of the wrapper's ports 0-5, and the layer's own
// buffers for a piece. Made (allocating) at instantiation; `run` allocates nothing.
class Blocks
{
public:
    Blocks(const Wrapper& wrapper, uint32_t bufferLength, uint32_t sequenceType, uint32_t chunkType);

    uint32_t bufferLength() const noexcept { return length; }

    // The host connects port `index` (0-5) to `data`. A port the host leaves unconnected (the
    // wrapper would read and write through null) is the layer's own: silence in, a place to write.
    void connect(uint32_t index, void* data) noexcept;

    // Whether this call is the only one in `run`: false while another thread's run of the same
    // instance is under way (then the call must not reach the wrapper). `leave` ends a run.
    bool enter() noexcept { return !running.exchange(true, std::memory_order_acquire); }
    void leave() noexcept { running.store(false, std::memory_order_release); }

    // A host block of any length, in pieces of at most `bufferLength`. The host's events reach the
    // wrapper once, with the first piece (the later ones get an empty sequence); the events the
    // later pieces write follow the first piece's in the host's output, at their frames in the
    // host's block, as many as the host's buffer holds.
    void run(uint32_t samples) noexcept;

    // Silence in the host's audio outputs, for a call that is not run.
    void silence(uint32_t samples) noexcept;

private:
    void* own(uint32_t index) noexcept;
    void* wrapperPort(uint32_t index, uint32_t offset) noexcept;
    void emptyOwnEvents() noexcept;
    void appendOwnEvents(LV2_Atom_Sequence& host, uint32_t capacity, uint32_t offset) noexcept;

    Wrapper wrapper;
    uint32_t length;
    uint32_t sequence, chunk;
    std::array<void*, blockPorts> host{};
    std::vector<float> silentInput, unheardOutput;
    // An empty sequence for the later pieces' input; room for a piece's events (the description's
    // minimum for the wrapper's event output, with room to spare).
    LV2_Atom_Sequence emptyInput{};
    std::vector<uint64_t> ownEvents;
    std::atomic<bool> running{false};
};
} // namespace lowmancer::lv2
