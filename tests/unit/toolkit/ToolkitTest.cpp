/*
 * Tests the look-and-feel classes, knob, typeface and embedded pictures of the tsl toolkit, mostly
 * by painting components into memory images and reading single pixels. The Toolkit fixture builds
 * a pure red slider with knob(), render() paints it over opaque grey, ringPixel() picks a point by
 * rotary angle, and redness() turns that pixel into one number to hold against a threshold.
 * Components refer to the fixture's looks without owning them, so a look has to outlive each
 * component that uses it. The pictures are checked against a table of expected sizes, and the
 * typeface's character coverage against FreeType.
 */
#include "toolkit/Assets.h"
#include "toolkit/TslBipolarLook.h"
#include "toolkit/TslKnob.h"
#include "toolkit/TslTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "../../support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Pure red, because the surroundings are greys with equal red and green. Any surplus of red over
// green in a rendered pixel then comes from the fill.
const juce::Colour knobFill{0xffff0000};

// One embedded picture together with the size its drawing must have once parsed.
struct Asset
{
    const char* name;
    const char* data;
    // Length in bytes. It bounds both the parse and the string built from data.
    int size;
    // Expected extent in the drawing's own units, measured from the origin (0, 0).
    float width, height;
};

// clang-format off
const Asset assets[] = {
    {"PrevIco_svg", BinaryData::PrevIco_svg, BinaryData::PrevIco_svgSize, 200, 200},
    {"PrevIcoDown_svg", BinaryData::PrevIcoDown_svg, BinaryData::PrevIcoDown_svgSize, 200, 200},
    {"NextIco_svg", BinaryData::NextIco_svg, BinaryData::NextIco_svgSize, 200, 200},
    {"NextIcoDown_svg", BinaryData::NextIcoDown_svg, BinaryData::NextIcoDown_svgSize, 200, 200},
    {"DiskIco_svg", BinaryData::DiskIco_svg, BinaryData::DiskIco_svgSize, 200, 200},
    {"ConfigIco_svg", BinaryData::ConfigIco_svg, BinaryData::ConfigIco_svgSize, 200, 200},
    {"Rnd_svg", BinaryData::Rnd_svg, BinaryData::Rnd_svgSize, 200, 200},
    {"Rnd_Clicked_svg", BinaryData::Rnd_Clicked_svg, BinaryData::Rnd_Clicked_svgSize, 200, 200},
    {"LeftArrows_svg", BinaryData::LeftArrows_svg, BinaryData::LeftArrows_svgSize, 400, 100},
    {"RightArrows_svg", BinaryData::RightArrows_svg, BinaryData::RightArrows_svgSize, 400, 100},
    {"clock_svg", BinaryData::clock_svg, BinaryData::clock_svgSize, 200, 200},
    {"lfo_sine_svg", BinaryData::lfo_sine_svg, BinaryData::lfo_sine_svgSize, 500, 150},
    {"lfo_square_svg", BinaryData::lfo_square_svg, BinaryData::lfo_square_svgSize, 500, 150},
    {"lfo_tri_svg", BinaryData::lfo_tri_svg, BinaryData::lfo_tri_svgSize, 500, 150},
    {"lfo_saw_up_svg", BinaryData::lfo_saw_up_svg, BinaryData::lfo_saw_up_svgSize, 500, 150},
    {"lfo_saw_down_svg", BinaryData::lfo_saw_down_svg, BinaryData::lfo_saw_down_svgSize, 500, 150},
    {"lfo_rnd_svg", BinaryData::lfo_rnd_svg, BinaryData::lfo_rnd_svgSize, 500, 150},
    {"lfo_smooth_rnd_svg", BinaryData::lfo_smooth_rnd_svg, BinaryData::lfo_smooth_rnd_svgSize, 500, 150},
    {"jack_svg", BinaryData::jack_svg, BinaryData::jack_svgSize, 200, 200},
    {"productWordmark_svg", BinaryData::productWordmark_svg, BinaryData::productWordmark_svgSize, 600, 160},
    {"makerWordmark_svg", BinaryData::makerWordmark_svg, BinaryData::makerWordmark_svgSize, 350, 108},
};
// clang-format on

juce::Image render(juce::Component& c)
{
    // The component needs a non-zero size before it gets here, since the image takes its
    // dimensions from it. Painting goes straight into the image, so no window is required.
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    // An opaque grey base lets transparent parts of the component come out with a redness of 0
    // instead of as transparent pixels.
    g.fillAll(juce::Colour(0xff191919));
    // The true argument ignores the component's own overall alpha, so a faded result can only come
    // from what its drawing code does.
    c.paintEntireComponent(g, true);
    return image;
}

// Fresh looks for each test, and helpers that turn a slider's drawing into numbers. The looks are
// members and the sliders are locals of the test bodies, so the sliders are destroyed first.
class Toolkit : public testing::Test
{
protected:
    tsl::TslLook look;
    tsl::TslBipolarLook bipolar;

    // Builds a slider whose range is 0 to 1, so that value is also the fraction of travel: 0.25
    // stands a quarter of the way along. The caller owns the result, while l is only referred to.
    std::unique_ptr<tsl::TslKnob> knob(juce::LookAndFeel& l, juce::Slider::SliderStyle style, double value,
                                       int w = 40, int h = 40)
    {
        auto k = std::make_unique<tsl::TslKnob>();
        k->setLookAndFeel(&l);
        k->setSliderStyle(style);
        // A text box would take part of the area and move the drawing's centre away from the
        // image's centre, which ringPixel() relies on.
        k->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        // Set before the value, because a slider limits and snaps its value to the current range
        // and step. The step of 0.001 represents test values such as 0.25 and 0.4.
        k->setRange(0.0, 1.0, 0.001);
        // Alpha 0 makes this background invisible. A test that needs a visible one sets its own
        // colour afterwards.
        k->setColour(juce::Slider::backgroundColourId, juce::Colour(0x00272727));
        k->setColour(juce::Slider::rotarySliderFillColourId,
                     knobFill.withAlpha(0.3f)); // its alpha is ignored
        k->setColour(juce::Slider::thumbColourId, knobFill);
        k->setValue(value, juce::dontSendNotification);
        k->setSize(w, h);
        return k;
    }

    // How red a pixel is compared with its grey background.
    static int redness(juce::Colour c)
    {
        // Grey gives 0. Red at alpha 0.8 over grey gives about 0.8 * 255 = 204, because the grey
        // adds equally to both channels. The limits of 10 and 100 used by the tests lie well
        // between, with room for smoothed edges.
        return static_cast<int>(c.getRed()) - static_cast<int>(c.getGreen());
    }

    // A pixel in the knob's value ring (between radii 0.7 r and 0.9 r), at a rotary angle.
    static juce::Colour ringPixel(const juce::Image& image, float angle)
    {
        // Angles run clockwise from twelve o'clock. In an 80 x 80 image r is 40 - 2 = 38 and the
        // sampling radius 0.8 * 38 = 30.4, so 1.5 pi gives x = 40 - 30.4, rounded to 10, and y =
        // 40, the nine o'clock side.
        const float r = static_cast<float>(std::min(image.getWidth() / 2, image.getHeight() / 2)) - 2.0f;
        const float cx = image.getWidth() * 0.5f, cy = image.getHeight() * 0.5f;
        return image.getPixelAt(juce::roundToInt(cx + 0.8f * r * std::sin(angle)),
                                juce::roundToInt(cy - 0.8f * r * std::cos(angle)));
    }

    // Runs before the looks above are destroyed, so the framework's default cannot be left
    // pointing at one of them.
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
};
} // namespace

TEST(Assets, EveryDocumentParsesAndSpansItsViewBox)
{
    for (const auto& a : assets)
    {
        const auto drawable = tsl::drawableFrom(a.data, a.size);
        // A fatal check, because the next line dereferences the drawable. The first picture that
        // does not parse ends the whole loop.
        ASSERT_NE(drawable, nullptr) << a.name;
        // The comparison is exact and includes the origin, so a drawing of the right size but
        // shifted also fails.
        EXPECT_EQ(drawable->getDrawableBounds(), juce::Rectangle<float>(0, 0, a.width, a.height)) << a.name;
        EXPECT_TRUE(juce::String(a.data, static_cast<size_t>(a.size))
                        .startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    }
}

// The typeface objects themselves are compared, not their names: requests that differ in family,
// style and height must all yield the very object the reference request got.
TEST_F(Toolkit, EveryFontIsRobotoMedium)
{
    const auto reference = look.getTypefaceForFont(juce::Font(12.0f));
    ASSERT_NE(reference, nullptr);
    EXPECT_TRUE(reference->getName().contains("Roboto")) << reference->getName();
    for (const auto& font :
         {juce::Font("Arial", 20.0f, juce::Font::bold), juce::Font("Nonexistent Face", 9.0f, 0),
          juce::Font(juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::italic)})
        EXPECT_EQ(look.getTypefaceForFont(font), reference);
}

TEST_F(Toolkit, MenuAndComboFontsAndTheValueLabel)
{
    juce::ComboBox box;
    box.setSize(100, 20);
    auto slider = knob(look, juce::Slider::LinearHorizontal, 0.5, 100, 20);
    slider->setTextBoxStyle(juce::Slider::TextBoxBelow, false, 60, 16);

    EXPECT_FLOAT_EQ(look.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_FLOAT_EQ(look.getComboBoxFont(box).getHeight(), 14.0f) << "0.7 of the box's height";
    box.setSize(100, 40);
    EXPECT_FLOAT_EQ(look.getComboBoxFont(box).getHeight(), 28.0f);

    // createSliderTextBox() hands over a raw pointer, and the unique_ptr takes ownership of it.
    std::unique_ptr<juce::Label> label(look.createSliderTextBox(*slider));
    ASSERT_NE(dynamic_cast<tsl::TslLook::SliderLabelComp*>(label.get()), nullptr);
    EXPECT_FLOAT_EQ(label->getFont().getHeight(), 10.0f) << "value labels keep their own size";
    EXPECT_EQ(label->getJustificationType(), juce::Justification::centred);
    slider->setLookAndFeel(nullptr);
}

// The sweep runs from 1.2 pi to 2.8 pi. The probes at 1.3 pi and 2.7 pi sit just inside its two
// ends and 2.0 pi is the top, so a wedge that starts late or stops early is caught.
TEST_F(Toolkit, KnobWedgeRunsFromTheStartToTheValue)
{
    constexpr float pi = juce::MathConstants<float>::pi;
    auto minimum = knob(look, juce::Slider::RotaryVerticalDrag, 0.0, 80, 80);
    auto maximum = knob(look, juce::Slider::RotaryVerticalDrag, 1.0, 80, 80);
    const auto low = render(*minimum);
    const auto high = render(*maximum);
    for (const float angle : {1.3f * pi, 2.0f * pi, 2.7f * pi})
    {
        EXPECT_LT(redness(ringPixel(low, angle)), 10) << "empty wedge at the minimum, angle " << angle;
        EXPECT_GT(redness(ringPixel(high, angle)), 100) << "full sweep at the maximum, angle " << angle;
    }
    // Outside the 1.2 pi to 2.8 pi sweep (at six o'clock) nothing is ever filled.
    EXPECT_LT(redness(ringPixel(high, pi)), 10);
    minimum->setLookAndFeel(nullptr);
    maximum->setLookAndFeel(nullptr);
}

TEST_F(Toolkit, DisabledKnobDrawsAtHalfAlpha)
{
    constexpr float pi = juce::MathConstants<float>::pi;
    auto enabled = knob(look, juce::Slider::RotaryVerticalDrag, 1.0, 80, 80);
    auto disabled = knob(look, juce::Slider::RotaryVerticalDrag, 1.0, 80, 80);
    disabled->setEnabled(false);
    // The grey beneath cancels out in redness(), so the quotient depends on the wedge's alpha
    // alone: about 102 / 204 = 0.5. The probe at 1.5 pi lies inside the full sweep of both knobs.
    const float ratio = static_cast<float>(redness(ringPixel(render(*disabled), 1.5f * pi))) /
                        static_cast<float>(redness(ringPixel(render(*enabled), 1.5f * pi)));
    EXPECT_NEAR(ratio, 0.4f / 0.8f, 0.08f) << "wedge alpha 0.4 against 0.8";
    enabled->setLookAndFeel(nullptr);
    disabled->setLookAndFeel(nullptr);
}

TEST_F(Toolkit, BipolarKnobGrowsFromTwelveOClock)
{
    constexpr float pi = juce::MathConstants<float>::pi;
    // Value v stands at 1.2 pi + v * 1.6 pi, so 0.4 is at 1.84 pi, 0.5 at the top and 0.6 at 2.16
    // pi. The probes at 1.9 pi and 2.1 pi fall between the top and those values, one on each side.
    const float leftOfTop = 1.9f * pi, rightOfTop = 2.1f * pi;
    auto centre = knob(bipolar, juce::Slider::RotaryVerticalDrag, 0.5, 80, 80);
    auto below = knob(bipolar, juce::Slider::RotaryVerticalDrag, 0.4, 80, 80);
    auto above = knob(bipolar, juce::Slider::RotaryVerticalDrag, 0.6, 80, 80);
    const auto c = render(*centre), b = render(*below), a = render(*above);
    EXPECT_LT(redness(ringPixel(c, leftOfTop)), 10);
    EXPECT_LT(redness(ringPixel(c, rightOfTop)), 10);
    EXPECT_GT(redness(ringPixel(b, leftOfTop)), 100);
    EXPECT_LT(redness(ringPixel(b, rightOfTop)), 10);
    EXPECT_GT(redness(ringPixel(a, rightOfTop)), 100);
    EXPECT_LT(redness(ringPixel(a, leftOfTop)), 10);
    for (auto* k : {centre.get(), below.get(), above.get()})
        k->setLookAndFeel(nullptr);
}

TEST_F(Toolkit, BipolarSliderBarGrowsFromTheMiddle)
{
    // An odd width leaves a true middle pixel, x = 90. The bar for 0.25 spans about 45 to 90 and
    // the one for 0.75 about 90 to 135, which places x = 70 and x = 120 inside their bars and the
    // other probes outside.
    auto below = knob(bipolar, juce::Slider::LinearHorizontal, 0.25, 181, 20);
    auto above = knob(bipolar, juce::Slider::LinearHorizontal, 0.75, 181, 20);
    const auto b = render(*below), a = render(*above);
    // half = 90: the bar covers 45 pixels left of the middle below, right of it above.
    EXPECT_GT(redness(b.getPixelAt(70, 10)), 100);
    EXPECT_LT(redness(b.getPixelAt(130, 10)), 10);
    EXPECT_GT(redness(a.getPixelAt(120, 10)), 100);
    EXPECT_LT(redness(a.getPixelAt(60, 10)), 10);
    EXPECT_LT(redness(b.getPixelAt(30, 10)), 10) << "the bar ends at the value";
    below->setLookAndFeel(nullptr);
    above->setLookAndFeel(nullptr);
}

TEST_F(Toolkit, BarSliderAtItsMinimumDrawsNoBar)
{
    auto bar = knob(look, juce::Slider::LinearBar, 0.0, 120, 20);
    // Replaces the transparent background from knob() with an opaque one, so the pixels can be
    // compared for an exact colour.
    bar->setColour(juce::Slider::backgroundColourId, juce::Colour(0xff101010));
    const auto image = render(*bar);
    // Inside the one-pixel outline the framework draws round bar sliders without a text box.
    for (int x = 1; x < image.getWidth() - 1; ++x)
        ASSERT_EQ(image.getPixelAt(x, 10), juce::Colour(0xff101010)) << x;
    bar->setValue(0.5, juce::dontSendNotification);
    // At 0.5 the bar reaches about x = 60, so x = 30 is covered. This shows that the empty result
    // above comes from the value and not from a bar that is missing altogether.
    EXPECT_GT(redness(render(*bar).getPixelAt(30, 10)), 100);
    bar->setLookAndFeel(nullptr);
}

// Checks both sides of the threshold: at 15 pixels the track reaches the outermost column, at 16
// that column shows the surrounding colour.
TEST_F(Toolkit, ScrollbarTrackKeepsAMarginFromSixteenPixels)
{
    const struct
    {
        int thickness;
        juce::Colour edge;
    } cases[] = {{15, juce::Colour(0xffbdbdbd)}, {16, juce::Colour(0xff272727)}};
    for (const auto& c : cases)
    {
        juce::ScrollBar bar(true);
        juce::Image image(juce::Image::ARGB, c.thickness, 200, true);
        juce::Graphics g(image);
        // The thumb starts at 150 and is 40 long, so row 170 crosses it while row 60 meets only
        // the track. The image starts out transparent, so each opaque colour found was painted by
        // this call.
        look.drawScrollbar(g, bar, 0, 0, c.thickness, 200, true, 150, 40, false, false);
        EXPECT_EQ(image.getPixelAt(0, 60), c.edge) << c.thickness;
        EXPECT_EQ(image.getPixelAt(c.thickness / 2, 60), juce::Colour(0xffbdbdbd)) << "the track";
        EXPECT_EQ(image.getPixelAt(c.thickness / 2, 170), juce::Colour(0xff272727)) << "the thumb";
    }
}

TEST_F(Toolkit, KnobIsBufferedWithFrameworkDefaults)
{
    tsl::TslKnob k;
    // A component buffered to an image holds a cached image object, and an unbuffered one returns
    // null here.
    EXPECT_NE(k.getCachedComponentImage(), nullptr);
    const auto rotary = k.getRotaryParameters();
    // The angles are symmetric about 2 pi, which puts the middle value at twelve o'clock. The ring
    // tests choose their probe angles from this sweep.
    EXPECT_FLOAT_EQ(rotary.startAngleRadians, 1.2f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ(rotary.endAngleRadians, 2.8f * juce::MathConstants<float>::pi);
    EXPECT_TRUE(rotary.stopAtEnd);
    EXPECT_FALSE(k.getVelocityBasedMode());
}

// By default a component passes wheel events on to its parent, which here is the slider. The label
// has to swallow them, or the value would move away from 0.5.
TEST_F(Toolkit, ValueLabelIgnoresTheMouseWheel)
{
    auto slider = knob(look, juce::Slider::LinearHorizontal, 0.5, 100, 40);
    slider->setTextBoxStyle(juce::Slider::TextBoxBelow, false, 60, 16);
    slider->setSize(100, 40);
    // The slider creates its label itself through the look once a text box style is set, so it has
    // to be searched for among the children.
    tsl::TslLook::SliderLabelComp* label = nullptr;
    for (auto* child : slider->getChildren())
        if (auto* l = dynamic_cast<tsl::TslLook::SliderLabelComp*>(child))
            label = l;
    ASSERT_NE(label, nullptr);
    juce::MouseWheelDetails wheel{0.0f, 1.0f, false, false, false};
    label->mouseWheelMove(testing_support::mouseEvent(*label), wheel);
    EXPECT_EQ(slider->getValue(), 0.5);
    slider->setLookAndFeel(nullptr);
}

// The typeface reads which characters a font has from the font file itself, on every platform: it
// must agree with the font engine for every code point, for the embedded font and for installed
// fonts with other character maps (a CJK font's format 12 table among them).
TEST(Typeface, KnowsTheCharactersTheFontEngineFinds)
{
    // The empty File stands for the embedded font, which is checked on every machine. The
    // installed fonts join in only where they exist.
    std::vector<juce::File> fonts{juce::File()};
    for (const char* path : {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (juce::File(path).existsAsFile())
            fonts.emplace_back(path);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const auto& file : fonts)
    {
        // FreeType reads the font from this memory without copying it, so the block must live
        // until FT_Done_Face below.
        juce::MemoryBlock bytes;
        if (file == juce::File())
            bytes.append(BinaryData::RobotoMedium_ttf,
                         static_cast<std::size_t>(BinaryData::RobotoMedium_ttfSize));
        else
            ASSERT_TRUE(file.loadFileAsData(bytes));
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Memory_Face(library, static_cast<const FT_Byte*>(bytes.getData()),
                                     static_cast<FT_Long>(bytes.getSize()), 0, &face),
                  0);
        const tsl::TslTypeface typeface(bytes.getData(), bytes.getSize());
        int mismatches = 0, covered = 0;
        for (juce::juce_wchar c = 1; c <= 0x10ffff; ++c)
        {
            // Glyph index 0 is FreeType's answer for a character the font does not have.
            const bool engine = FT_Get_Char_Index(face, static_cast<FT_ULong>(c)) != 0;
            covered += engine ? 1 : 0;
            // The counter rises only on a disagreement, and the postfix increment lets the counts
            // 0 to 4 through. The first five are reported in detail; a sixth is counted but not
            // printed, so a broken table cannot flood the log.
            if (engine != typeface.covers(c) && mismatches++ < 5)
                ADD_FAILURE() << (file == juce::File() ? "Roboto Medium" : file.getFileName()) << ": U+"
                              << juce::String::toHexString(static_cast<int>(c))
                              << (engine ? " missed" : " invented");
        }
        EXPECT_EQ(mismatches, 0);
        // Without this, two sides that both found no characters at all would agree everywhere and
        // pass.
        EXPECT_GT(covered, 200);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}
