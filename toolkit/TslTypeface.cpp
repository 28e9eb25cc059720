/*
 * Lays out and draws text with two typefaces: the embedded font, and an installed one for
 * characters it lacks. The constructor reads the embedded font's character map into a sorted list,
 * and each later choice between the two rests on a lookup in it. Glyph numbers are character codes
 * in both, so the outline and edge-table calls can find the right typeface from the number alone.
 */
#include "toolkit/TslTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace tsl
{

namespace
{
// The characters a font file maps to glyphs, sorted.
std::vector<juce::juce_wchar> charactersOf(const void* data, std::size_t size)
{
    std::vector<juce::juce_wchar> characters;
    FT_Library library = nullptr;
    // FreeType returns 0 for success. On failure the list stays empty, so covers() is false for
    // every character and the fallback is tried for all text.
    if (FT_Init_FreeType(&library) != 0)
        return characters;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), static_cast<FT_Long>(size), 0,
                           &face) == 0)
    {
        FT_UInt glyph = 0;
        // A glyph index of 0 marks the end of the character map, and also an empty one.
        for (auto c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph))
            characters.push_back(static_cast<juce::juce_wchar>(c));
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    // covers() uses a binary search, which needs this order.
    std::sort(characters.begin(), characters.end());
    return characters;
}

// An installed family for what the embedded font lacks: the broadest-covering first, CJK included.
juce::Typeface::Ptr findSystemFallback()
{
    static const char* const preferred[] = {"Noto Sans CJK JP",  "Noto Sans CJK SC",
                                            "Noto Sans CJK TC",  "Noto Sans CJK KR",
                                            "Source Han Sans",   "Droid Sans Fallback",
                                            "WenQuanYi Zen Hei", "WenQuanYi Micro Hei",
                                            "IPAGothic",         "IPAexGothic",
                                            "IPAPGothic",        "TakaoGothic",
                                            "VL Gothic",         "Unifont",
                                            "Noto Sans",         "DejaVu Sans",
                                            "FreeSans",          "Liberation Sans"};
    const auto installed = juce::Font::findAllTypefaceNames();
    // Asks for the system typeface directly, past the look and feel's getTypefaceForFont. The
    // height only completes the Font, as typeface measurements are relative to it.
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
    // The base class starts with empty names because primary does not exist until the initialiser
    // list has run.
    name = primary->getName();
    style = primary->getStyle();
}

bool TslTypeface::covers(juce::juce_wchar character) const
{
    return std::binary_search(characters.begin(), characters.end(), character);
}

juce::Typeface& TslTypeface::typefaceFor(juce::juce_wchar character)
{
    if (covers(character))
        return *primary;
    // Searched once, the first time a character needs it.
    static const auto fallback = findSystemFallback();
    // The result is shared by all instances and kept even when null, so a font installed later
    // goes unnoticed until the next start.
    return fallback != nullptr ? *fallback : *primary;
}

bool TslTypeface::coversAll(const juce::String& text) const
{
    // Empty text counts as covered, so the run-splitting code below never sees it.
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
    float x = 0.0f;
    for (auto t = text.getCharPointer(); !t.isEmpty();)
    {
        auto& face = typefaceFor(*t);
        auto end = t;
        // The first character always matches its own face, so each run takes at least one
        // character and the outer loop ends.
        while (!end.isEmpty() && &typefaceFor(*end) == &face)
            ++end;
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        face.getGlyphPositions(juce::String(t, end), runGlyphs, runOffsets);
        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add(runGlyphs[i]);
            // Each run's offsets start with their own 0, which is skipped here because the
            // previous end already stands for it. If a first run ends at 1.2 and the next has
            // offsets 0, 1, 2, this adds 2.2 and 3.2, leaving one more offset than glyphs.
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
    // The last offset is the end of the text, hence its width.
    return offsets.getLast();
}

bool TslTypeface::getOutlineForGlyph(int glyphNumber, juce::Path& path)
{
    return typefaceFor(static_cast<juce::juce_wchar>(glyphNumber)).getOutlineForGlyph(glyphNumber, path);
}

juce::EdgeTable* TslTypeface::getEdgeTableForGlyph(int glyphNumber, const juce::AffineTransform& transform,
                                                   float fontHeight)
{
    return typefaceFor(static_cast<juce::juce_wchar>(glyphNumber))
        .getEdgeTableForGlyph(glyphNumber, transform, fontHeight);
}

} // namespace tsl
