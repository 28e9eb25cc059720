#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tsl
{

// The toolkit's typeface: an embedded font for every character it has, and an installed system
// font for the rest (a preset named in Japanese, say). The framework's own fallback never comes
// into play here, because the font engine hands out the font's "missing" box for any character
// it lacks. Text that the embedded font covers is measured and drawn exactly as by that font.
class TslTypeface : public juce::Typeface
{
public:
    TslTypeface(const void* fontData, std::size_t fontDataSize);

    float getAscent() const override { return primary->getAscent(); }
    float getDescent() const override { return primary->getDescent(); }
    float getHeightToPointsFactor() const override { return primary->getHeightToPointsFactor(); }
    float getStringWidth(const juce::String& text) override;
    void getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs,
                           juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph(int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph(int glyphNumber, const juce::AffineTransform& transform,
                                          float fontHeight) override;

    // Whether the embedded font has this character.
    bool covers(juce::juce_wchar character) const;
    bool coversAll(const juce::String& text) const;

private:
    // The typeface that draws this character.
    juce::Typeface& typefaceFor(juce::juce_wchar character);
    juce::Typeface* fallback();

    // A glyph number means a glyph of the font engine's typeface, which is the character itself
    // for some engines (FreeType in the framework) and the font's own glyph index for others
    // (Windows): the fallback's glyphs carry this mark, so that each goes back to its typeface.
    static constexpr int fallbackGlyph = 1 << 30;

    juce::Typeface::Ptr primary;
    std::vector<juce::juce_wchar> characters; // the embedded font's, sorted
};

} // namespace tsl
