/*
 * Draws and measures text with two fonts by deciding, character by character, which one serves it.
 * The constructor reads the embedded font's character map into a sorted list, and lookups in that
 * list steer everything else. Fully covered text goes straight to the embedded font; mixed text is
 * cut into runs, and glyphs from the system font are marked so that the later outline and
 * edge-table calls can send them back to it. Without a system font, the embedded one serves every
 * character.
 */
#include "toolkit/TslTypeface.h"

#include <algorithm>
#include <cstdint>

namespace tsl
{

namespace
{
// The characters a TrueType or OpenType font maps to glyphs, sorted, from its character map
// ('cmap': the Unicode subtables of format 4, the basic plane, and 12, every plane). Read here
// rather than by a font engine, so that every platform sees the same list.
class FontBytes
{
public:
    // Keeps only a pointer, so the font data must outlive this reader.
    FontBytes(const void* data, std::size_t size)
        : bytes(static_cast<const std::uint8_t*>(data))
        , length(size)
    {
    }
    // Subtracting only after offset is known to be within length keeps the unsigned arithmetic
    // from wrapping. With 10 bytes, offset 8 and count 2 fit, while offset 9 leaves room for just
    // 1.
    bool has(std::size_t offset, std::size_t count) const
    {
        return offset <= length && count <= length - offset;
    }
    // Font files are big-endian: bytes 01 02 read as 258. A read past the end gives 0, which the
    // callers treat as a missing table, an empty count or no glyph.
    std::uint32_t u16(std::size_t at) const
    {
        return has(at, 2) ? (std::uint32_t{bytes[at]} << 8) | bytes[at + 1] : 0;
    }
    std::uint32_t u32(std::size_t at) const { return has(at, 4) ? (u16(at) << 16) | u16(at + 2) : 0; }

private:
    const std::uint8_t* bytes;
    std::size_t length;
};

void addFormat4(const FontBytes& font, std::size_t table, std::vector<juce::juce_wchar>& characters)
{
    const std::size_t segments = font.u16(table + 6) / 2;
    // Four parallel arrays of 16-bit values, with 2 bytes of padding after the first. For 3
    // segments they start at 14, 22, 28 and 34 from the table's start.
    const std::size_t ends = table + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                      ranges = deltas + 2 * segments;
    for (std::size_t i = 0; i < segments; ++i)
    {
        const auto end = font.u16(ends + 2 * i), start = font.u16(starts + 2 * i);
        const auto delta = font.u16(deltas + 2 * i), rangeOffset = font.u16(ranges + 2 * i);
        // The counter is 32 bits wide, so an end of 0xffff cannot wrap it round; 0xffff itself
        // belongs to the closing segment and is no character.
        for (std::uint32_t c = start; c <= end && c != 0xffff; ++c)
        {
            std::uint32_t glyph = 0;
            // Without a range offset the glyph is the character plus delta, modulo 65536: 32 with
            // delta 65507 gives 3. Otherwise the offset counts in bytes from its own slot in the
            // ranges array to a list of glyphs, and a 0 found there means missing, so delta is not
            // added.
            if (rangeOffset == 0)
                glyph = (c + delta) & 0xffff;
            else if (const auto g = font.u16(ranges + 2 * i + rangeOffset + 2 * (c - start)); g != 0)
                glyph = (g + delta) & 0xffff;
            if (glyph != 0)
                characters.push_back(static_cast<juce::juce_wchar>(c));
        }
    }
}

void addFormat12(const FontBytes& font, std::size_t table, std::vector<juce::juce_wchar>& characters)
{
    const std::size_t groups = font.u32(table + 12);
    // The bounds test also ends the loop early when the 32-bit group count claims more than the
    // data holds.
    for (std::size_t i = 0; i < groups && font.has(table + 16 + 12 * i, 12); ++i)
    {
        const auto first = font.u32(table + 16 + 12 * i), last = font.u32(table + 20 + 12 * i);
        const auto glyph = font.u32(table + 24 + 12 * i);
        // Glyphs run in step with the characters: a group from 65 to 67 with first glyph 10 maps
        // to 10, 11 and 12. Glyph 0 is the missing glyph, so its character is left out.
        for (std::uint32_t c = first; c <= last && c <= 0x10ffff; ++c)
            if (glyph + (c - first) != 0)
                characters.push_back(static_cast<juce::juce_wchar>(c));
    }
}

std::vector<juce::juce_wchar> charactersOf(const void* data, std::size_t size)
{
    const FontBytes font(data, size);
    std::size_t cmap = 0;
    // Table records are 16 bytes each from offset 12, with the tag first and the table's offset 8
    // bytes in. If no 'cmap' is found the list stays empty and the embedded font counts as
    // covering nothing.
    for (std::size_t t = 0, tables = font.u16(4); t < tables; ++t)
        if (font.u32(12 + 16 * t) == 0x636d6170) // 'cmap'
            cmap = font.u32(12 + 16 * t + 8);
    std::vector<juce::juce_wchar> characters;
    if (cmap == 0)
        return characters;
    // The fullest Unicode subtable: format 12 where there is one, else format 4.
    std::size_t format4 = 0, format12 = 0;
    for (std::size_t k = 0, count = font.u16(cmap + 2); k < count; ++k)
    {
        const auto platform = font.u16(cmap + 4 + 8 * k), encoding = font.u16(cmap + 6 + 8 * k);
        // Subtable offsets are relative to the start of 'cmap', not of the file.
        const std::size_t table = cmap + font.u32(cmap + 8 + 8 * k);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (unicode && font.u16(table) == 12)
            format12 = table;
        else if (unicode && font.u16(table) == 4)
            format4 = table;
    }
    if (format12 != 0)
        addFormat12(font, format12, characters);
    else if (format4 != 0)
        addFormat4(font, format4, characters);
    // covers() does a binary search, so the order matters; sorting also brings duplicates from
    // overlapping ranges together for unique to drop.
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    return characters;
}

// An installed family for what the embedded font lacks: the broadest-covering first, CJK included.
juce::Typeface::Ptr findSystemFallback()
{
    static const char* const preferred[] = {
        "Noto Sans CJK JP", "Noto Sans CJK SC", "Noto Sans CJK TC", "Noto Sans CJK KR", "Source Han Sans",
        "Droid Sans Fallback", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "IPAGothic", "IPAexGothic",
        "IPAPGothic", "TakaoGothic", "VL Gothic", "Unifont", "Noto Sans", "DejaVu Sans", "FreeSans",
        "Liberation Sans",
        // Windows' own
        "Yu Gothic UI", "Meiryo UI", "Microsoft YaHei UI", "Malgun Gothic", "MS UI Gothic", "Segoe UI"};
    const auto installed = juce::Font::findAllTypefaceNames();
    // The order of the list decides: the first installed name wins, and null is returned when none
    // is installed.
    for (const auto* family : preferred)
        if (installed.contains(family))
            return juce::Font::getDefaultTypefaceForFont(juce::Font(family, 12.0f, juce::Font::plain));
    return nullptr;
}
} // namespace

TslTypeface::TslTypeface(const void* fontData, std::size_t fontDataSize)
    : juce::Typeface({}, {})
    , primary(juce::Typeface::createSystemTypefaceFor(fontData, fontDataSize))
    , characters(charactersOf(fontData, fontDataSize))
{
    // The base class is built before primary exists, so its names can only be filled in here.
    name = primary->getName();
    style = primary->getStyle();
}

bool TslTypeface::covers(juce::juce_wchar character) const
{
    return std::binary_search(characters.begin(), characters.end(), character);
}

// The result is shared by all instances, and a failed search is remembered too.
juce::Typeface* TslTypeface::fallback()
{
    // Searched once, the first time a character needs it.
    static const auto found = findSystemFallback();
    return found.get();
}

juce::Typeface& TslTypeface::typefaceFor(juce::juce_wchar character)
{
    if (covers(character) || fallback() == nullptr)
        return *primary;
    return *fallback();
}

bool TslTypeface::coversAll(const juce::String& text) const
{
    for (auto t = text.getCharPointer(); !t.isEmpty();)
        if (!covers(t.getAndAdvance()))
            return false;
    return true;
}

void TslTypeface::getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs,
                                    juce::Array<float>& xOffsets)
{
    if (coversAll(text))
    {
        primary->getGlyphPositions(text, glyphs, xOffsets);
        return;
    }
    // Runs of characters from one typeface, each measured whole (so kerning within it stays).
    xOffsets.add(0.0f);
    // Where the current run starts. Run offsets of 0, 0.5, 1 followed by 0, 0.8 join up as 0, 0.5,
    // 1, 1.8, one more offset than there are glyphs.
    float x = 0.0f;
    for (auto t = text.getCharPointer(); !t.isEmpty();)
    {
        auto& face = typefaceFor(*t);
        auto end = t;
        while (!end.isEmpty() && &typefaceFor(*end) == &face)
            ++end;
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        face.getGlyphPositions(juce::String(t, end), runGlyphs, runOffsets);
        // Glyph 0x3042 of the fallback is handed out as 0x40003042.
        const int mark = &face == primary.get() ? 0 : fallbackGlyph;
        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add(runGlyphs[i] | mark);
            xOffsets.add(x + runOffsets[i + 1]);
        }
        x += runOffsets.getLast();
        t = end;
    }
}

float TslTypeface::getStringWidth(const juce::String& text)
{
    if (coversAll(text))
        return primary->getStringWidth(text);
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions(text, glyphs, offsets);
    // Empty text counts as covered and has returned above, so there is a last offset here, and it
    // is the full width.
    return offsets.getLast();
}

bool TslTypeface::getOutlineForGlyph(int glyphNumber, juce::Path& path)
{
    // The mark is taken off before the call, since the fallback knows only its own glyph numbers.
    if ((glyphNumber & fallbackGlyph) != 0 && fallback() != nullptr)
        return fallback()->getOutlineForGlyph(glyphNumber & ~fallbackGlyph, path);
    return primary->getOutlineForGlyph(glyphNumber, path);
}

juce::EdgeTable* TslTypeface::getEdgeTableForGlyph(int glyphNumber, const juce::AffineTransform& transform,
                                                   float fontHeight)
{
    if ((glyphNumber & fallbackGlyph) != 0 && fallback() != nullptr)
        return fallback()->getEdgeTableForGlyph(glyphNumber & ~fallbackGlyph, transform, fontHeight);
    return primary->getEdgeTableForGlyph(glyphNumber, transform, fontHeight);
}

} // namespace tsl
