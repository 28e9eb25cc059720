/*
 * Walks the chunks of a WAV or AIFF file from byte 12 and compares the sizes they claim with the
 * bytes the file holds, without decoding a sample. The format chunk leaves its verdict in a
 * Layout, and the audio chunk then uses it, so the format has to come first. A ChunkReader hides
 * the two byte orders; it reads wherever the shared stream stands, so the fields must be read in
 * file order. The first problem found ends the walk with a message, while a file that is neither
 * type passes.
 */
#include "InputCheck.h"

#include <optional>

namespace render
{
namespace
{
// Packs the first character into the top byte, as a big-endian read of the file does, so "RIFF"
// becomes 0x52494646. The array length of 5 admits only four-character literals plus their
// terminator.
constexpr juce::uint32 chunkId(const char (&text)[5])
{
    return static_cast<juce::uint32>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<juce::uint32>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<juce::uint32>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<juce::uint32>(static_cast<unsigned char>(text[3]));
}

juce::String nameOf(juce::uint32 id)
{
    juce::String name;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        // A damaged file can have any bytes as an id, so those outside printable ASCII are shown
        // as "?" to keep the message readable.
        const auto c = static_cast<char>((id >> shift) & 0xff);
        name << (c >= ' ' && c <= '~' ? juce::String::charToString(c) : juce::String("?"));
    }
    return "'" + name + "'";
}

// What the decoder turns into samples; anything else it reads as silence or refuses.
juce::Result checkSampleFormat(bool isFloat, unsigned bits)
{
    if (isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return juce::Result::ok();
    return juce::Result::fail(juce::String(bits) + "-bit " + (isFloat ? "float" : "integer") +
                              " samples are not supported (8, 16, 24 or 32-bit integer, or 32-bit float)");
}

class ChunkReader
{
public:
    ChunkReader(juce::FileInputStream& in, bool bigEndianFile)
        : stream(in)
        , bigEndian(bigEndianFile)
    {
    }

    // Ids are character sequences, read in the same order in both file types; only the numbers
    // follow the file's byte order.
    juce::uint32 id() { return static_cast<juce::uint32>(stream.readIntBigEndian()); }
    juce::uint32 u32()
    {
        return static_cast<juce::uint32>(bigEndian ? stream.readIntBigEndian() : stream.readInt());
    }
    unsigned u16()
    {
        // The cast to 16 bits stops sign extension: the bytes of 0xfffe read as the short -2,
        // which would otherwise widen to 0xfffffffe and miss the comparison in readWavFormat.
        return static_cast<juce::uint16>(bigEndian ? stream.readShortBigEndian() : stream.readShort());
    }
    juce::uint64 u64() { return static_cast<juce::uint64>(stream.readInt64()); } // RF64 only: little-endian

private:
    juce::FileInputStream& stream;
    bool bigEndian;
};

struct Layout
{
    bool isWav = false, isRf64 = false;
    std::optional<juce::uint64> rf64DataBytes;
    std::optional<juce::Result> format;         // the sample format's verdict, once the format chunk is read
    std::optional<juce::uint64> aiffFrameBytes; // the frames an AIFF's COMM chunk promises, in bytes
};

juce::String cutShort(juce::uint64 promised, juce::uint64 held)
{
    return "is cut short: its header promises " + juce::String(static_cast<juce::int64>(promised)) +
           " bytes of audio, the file holds " + juce::String(static_cast<juce::int64>(held));
}

// Needs at least 16 bytes of payload, which the caller has checked. A failed verdict is only
// stored here; it is reported when the audio chunk is reached.
void readWavFormat(ChunkReader& chunk, juce::uint32 size, Layout& layout)
{
    const auto tag = chunk.u16();
    chunk.u16(); // channels: counted by the renderer
    chunk.u32(); // sample rate
    chunk.u32(); // bytes a second
    chunk.u16(); // block align
    const auto bits = chunk.u16();
    auto subFormat = tag;
    // The extensible format keeps its real tag further on: 16 bytes are read above and 8 more
    // here, so the tag is the two bytes at offset 24. A chunk under 40 bytes keeps 0xfffe as its
    // tag and is refused below.
    if (tag == 0xfffe && size >= 40)
    {
        chunk.u16(); // extension size
        chunk.u16(); // valid bits
        chunk.u32(); // channel mask
        subFormat = chunk.u16();
    }
    if (subFormat == 1 || subFormat == 3)
        layout.format = checkSampleFormat(subFormat == 3, bits);
    else
        layout.format = juce::Result::fail("compressed WAV data (format 0x" +
                                           juce::String::toHexString(subFormat) + ") is not supported");
}

void readAiffCommon(ChunkReader& chunk, juce::uint32 size, Layout& layout)
{
    const auto channels = chunk.u16();
    const auto frames = chunk.u32();
    const auto bits = chunk.u16();
    for (int i = 0; i < 5; ++i)
        chunk.u16(); // the sample rate, an 80-bit float
    auto compression = chunkId("NONE");
    // The fields above take 2 + 4 + 2 + 10 = 18 bytes, the whole of a plain AIFF's chunk. Only one
    // of 22 bytes or more has room for the compression id; without it the samples count as
    // uncompressed.
    if (size >= 22)
        compression = chunk.id();
    if (compression == chunkId("fl32") || compression == chunkId("FL32"))
        layout.format = checkSampleFormat(true, bits);
    else if (compression == chunkId("NONE") || compression == chunkId("twos") ||
             compression == chunkId("sowt"))
        layout.format = checkSampleFormat(false, bits);
    else
        layout.format =
            juce::Result::fail("compressed AIFF data (" + nameOf(compression) + ") is not supported");
    // Each sample takes whole bytes: 1000 stereo frames at 24 bits make 1000 * 2 * 3 = 6000.
    // Widening the frame count first keeps the product from wrapping at 32 bits.
    layout.aiffFrameBytes = static_cast<juce::uint64>(frames) * channels * ((bits + 7u) / 8u);
}
} // namespace

juce::Result checkInputFile(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return juce::Result::fail(in.getStatus().getErrorMessage());
    const auto fileSize = static_cast<juce::uint64>(in.getTotalLength());
    if (fileSize < 12)
        return juce::Result::ok();

    Layout layout;
    const auto riff = static_cast<juce::uint32>(in.readIntBigEndian());
    in.readInt(); // the whole file's size: the chunks are checked one by one instead
    const auto form = static_cast<juce::uint32>(in.readIntBigEndian());
    if ((riff == chunkId("RIFF") || riff == chunkId("RF64")) && form == chunkId("WAVE"))
        layout = {true, riff == chunkId("RF64"), {}, {}, {}};
    else if (!(riff == chunkId("FORM") && (form == chunkId("AIFF") || form == chunkId("AIFC"))))
        return juce::Result::ok();

    ChunkReader chunk(in, !layout.isWav);
    const auto audioChunk = layout.isWav ? chunkId("data") : chunkId("SSND");
    const auto formatChunk = layout.isWav ? chunkId("fmt ") : chunkId("COMM");
    juce::uint64 position = 12;
    std::optional<juce::Result> audio; // the audio chunk's verdict, once it is read
    // Fewer than 8 bytes left cannot hold a chunk header and end the walk. The condition also
    // keeps the subtraction for `held` from going below zero.
    while (position + 8 <= fileSize)
    {
        in.setPosition(static_cast<juce::int64>(position));
        const auto id = chunk.id();
        const auto size = chunk.u32();
        const auto payload = position + 8;
        const auto held = fileSize - payload;

        // The decoder reads every chunk to the end of the file: a second audio or format chunk, or
        // a size table after the audio, would change what the audio means.
        if (audio.has_value() && (id == audioChunk || id == formatChunk || id == chunkId("ds64")))
            return juce::Result::fail("its header is damaged: a " + nameOf(id) + " chunk follows the audio");
        if (id == formatChunk && layout.format.has_value())
            return juce::Result::fail("its header is damaged: it has two " + nameOf(id) + " chunks");
        if (audio.has_value())
        {
            // Anything else after the audio (tags, markers) is not read as audio; a chunk cut
            // short there ends the scan.
            if (size > held)
                break;
            // Chunks start at even offsets, so an odd size is followed by a pad byte: a payload at
            // 20 with size 5 puts the next chunk at 26.
            position = payload + size + (size & 1u);
            continue;
        }

        if (id == audioChunk)
        {
            if (!layout.format.has_value())
                return juce::Result::fail("its header is damaged: the audio comes before the format chunk");
            if (layout.format->failed())
                return *layout.format;
            auto promised = static_cast<juce::uint64>(size);
            // In RF64 an all-ones size means that the real one is in the ds64 chunk, which must
            // therefore come before the audio.
            if (layout.isRf64 && size == 0xffffffffu && layout.rf64DataBytes.has_value())
                promised = *layout.rf64DataBytes;
            if (layout.aiffFrameBytes.has_value())
            {
                // SSND starts with an offset and a block size before the samples.
                if (size < 8)
                    return juce::Result::fail("its header is damaged: the 'SSND' chunk is too short");
                in.setPosition(static_cast<juce::int64>(payload));
                const auto offset = chunk.u32();
                // The larger of the two claims counts. With an SSND size of 4008, offset 0 and
                // 6000 bytes of frames, 6008 are promised, so a file that holds 5000 is reported
                // as cut short.
                promised = std::max(promised, 8 + offset + *layout.aiffFrameBytes);
            }
            if (promised > held)
                return juce::Result::fail(cutShort(promised, held));
            audio = juce::Result::ok();
            // An AIFF's next chunk follows the SSND chunk's own size, whatever COMM promised; a
            // WAV's follows the promised size, which for RF64 may exceed 32 bits.
            const auto extent =
                layout.aiffFrameBytes.has_value() ? static_cast<juce::uint64>(size) : promised;
            position = payload + extent + (extent & 1u);
            continue;
        }

        // Only chunks before the audio get this far, and one that overruns the file would hide the
        // audio behind it, so it is an error here and not just the end of the walk.
        if (size > held)
            return juce::Result::fail("its header is damaged: the " + nameOf(id) + " chunk claims " +
                                      juce::String(static_cast<juce::int64>(size)) +
                                      " bytes, the file holds " +
                                      juce::String(static_cast<juce::int64>(held)) + " after it");
        // These minimums are the bytes that the two format readers take unconditionally, so
        // neither runs on into the next chunk.
        if (id == formatChunk && size < (layout.isWav ? 16u : 18u))
            return juce::Result::fail("its header is damaged: the " + nameOf(id) + " chunk is too short");
        if (id == formatChunk && layout.isWav)
            readWavFormat(chunk, size, layout);
        else if (id == formatChunk)
            readAiffCommon(chunk, size, layout);
        else if (id == chunkId("ds64") && layout.isRf64 && size >= 28)
        {
            chunk.u64(); // the RIFF size
            layout.rf64DataBytes = chunk.u64();
        }
        // Counted from the chunk's header, not from where its reader stopped, so fields left
        // unread do not matter.
        position = payload + size + (size & 1u);
    }
    if (audio.has_value())
        return *audio;
    return juce::Result::fail(layout.format.has_value()
                                  ? "holds no audio: it has no " + nameOf(audioChunk) + " chunk"
                                  : "its header is damaged: it has no " + nameOf(formatChunk) + " chunk");
}
} // namespace render
