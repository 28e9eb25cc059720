/*
 * Paints the toolkit's controls and supplies their fonts and sizes through JUCE's look-and-feel
 * callbacks. Rotary sliders reach drawKnob with a pointer angle and a wedge range; linear sliders
 * pass from drawLinearSlider to a background step and, for multi-value styles, a thumb step. A
 * derived look can override one stage and reuse the shared helpers. Drawing is layered, so later
 * fills hide earlier ones and reordering calls changes the picture. A small palette and one
 * embedded typeface are shared across the controls.
 */
#include "toolkit/TslLook.h"
#include "toolkit/TslTypeface.h"

#include <BinaryData.h>

namespace tsl
{

namespace
{
// Scrollbars, popup backgrounds and tree boxes use these greys directly, so changing a colour id
// with setColour does not recolour them.
const juce::Colour darkGrey{0xff272727};
const juce::Colour lighterGrey{0xff3f3f3f};
const juce::Colour outlineGrey{0xff303030};
const juce::Colour lightGrey{0xffbdbdbd};
const juce::Colour teal{0xff1c91ab};

// The sheen of buttons and combo boxes: a faint white towards the top left.
void fillSheen(juce::Graphics& g, float width, float height)
{
    // The gradient runs from one percent white at a quarter of the width on the top edge to
    // nothing at three quarters on the bottom edge. It must be painted after the base colour,
    // which it only tints.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.01f), 0.25f * width, 0.0f,
                                           juce::Colours::white.withAlpha(0.0f), 0.75f * width, height,
                                           false));
    g.fillRect(0.0f, 0.0f, width, height);
}
} // namespace

// The typeface is created once from the embedded font data and then handed out for every font
// request, so text does not depend on the fonts installed on the machine.
TslLook::TslLook()
    : typeface(new TslTypeface(BinaryData::RobotoMedium_ttf,
                               static_cast<std::size_t>(BinaryData::RobotoMedium_ttfSize)))
{
    using namespace juce;
    // These are defaults for findColour; a colour set on a component itself takes precedence over
    // them.
    setColour(PopupMenu::textColourId, lightGrey);
    setColour(PopupMenu::highlightedBackgroundColourId, lightGrey);
    setColour(PopupMenu::highlightedTextColourId, darkGrey);
    setColour(TooltipWindow::backgroundColourId, lightGrey);
    setColour(TooltipWindow::textColourId, darkGrey);
    setColour(TooltipWindow::outlineColourId, Colour(0xff000000));
    setColour(ComboBox::backgroundColourId, darkGrey);
    setColour(ComboBox::textColourId, lightGrey);
    setColour(ComboBox::outlineColourId, outlineGrey);
    setColour(ComboBox::arrowColourId, lightGrey);
    setColour(ListBox::backgroundColourId, darkGrey);
    setColour(DirectoryContentsDisplayComponent::textColourId, lightGrey);
    setColour(DirectoryContentsDisplayComponent::highlightColourId, teal);
    setColour(TreeView::backgroundColourId, darkGrey);
    setColour(TreeView::linesColourId, lightGrey);
    // Icon buttons draw their icon without a background.
    setColour(DrawableButton::backgroundOnColourId, Colour(0x00ffffff));
    setColour(DrawableButton::backgroundColourId, Colour(0x00ffffff));
}

TslLook::~TslLook() = default;

// ---------------------------------------------------------------------------------------------
// Scrollbars and fonts

void TslLook::drawScrollbar(juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                            bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    // The whole bar is filled first, and this dark layer is what later shows as the margin round
    // the track.
    g.setColour(darkGrey);
    g.fillRect(x, y, width, height);

    // Bars thicker than 15 pixels keep a one-pixel margin round the track.
    const int s = std::min(width, height) > 15 ? 1 : 0;
    // A bar 16 pixels wide gets a track 14 wide, starting one pixel in; a bar 8 wide is all track.
    const juce::Rectangle<float> track(static_cast<float>(x + s), static_cast<float>(y + s),
                                       static_cast<float>(width - 2 * s), static_cast<float>(height - 2 * s));
    g.setColour(lightGrey);
    // A corner radius of half the thickness makes the ends semicircular in either orientation.
    g.fillRoundedRectangle(track, (isScrollbarVertical ? track.getWidth() : track.getHeight()) * 0.5f);

    // Without a thumb the empty track is still drawn.
    if (thumbSize <= 0)
        return;
    // The thumb sits one pixel inside the track. On an 8 pixel bar the inset is 1 and the thumb is
    // 6 wide; on a 16 pixel bar the inset is 2 and the thumb is 12 wide. A thumb size of 40 on the
    // narrower bar is drawn 38 long.
    const int inset = s + 1;
    const auto thumb = isScrollbarVertical ? juce::Rectangle<int>(x + inset, thumbStartPosition + inset,
                                                                  width - 2 * inset, thumbSize - 2 * inset)
                                           : juce::Rectangle<int>(thumbStartPosition + inset, y + inset,
                                                                  thumbSize - 2 * inset, height - 2 * inset);
    const auto thumbArea = thumb.toFloat();
    const float corner = (isScrollbarVertical ? thumbArea.getWidth() : thumbArea.getHeight()) * 0.5f;
    g.setColour(darkGrey);
    g.fillRoundedRectangle(thumbArea, corner);
    g.setColour(juce::Colour(0x4c000000));
    g.drawRoundedRectangle(thumbArea, corner, 0.4f);
}

int TslLook::getDefaultScrollbarWidth()
{
    // At this thickness drawScrollbar leaves out the margin, since that needs more than 15 pixels.
    return 8;
}

int TslLook::getScrollbarButtonSize(juce::ScrollBar&)
{
    // With no end buttons, the track takes the full length of the bar.
    return 0;
}

juce::Typeface::Ptr TslLook::getTypefaceForFont(const juce::Font&)
{
    // The requested name and style are ignored, so bold or italic requests get the same face. The
    // height stays with the font and still applies.
    return typeface;
}

// ---------------------------------------------------------------------------------------------
// Text buttons

void TslLook::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                   const juce::Colour& backgroundColour, bool, bool shouldDrawButtonAsDown)
{
    const auto w = static_cast<float>(button.getWidth());
    const auto h = static_cast<float>(button.getHeight());
    const auto bounds = button.getLocalBounds().toFloat();

    // A toggled button looks the same as one held down; hovering changes nothing.
    if (!button.getToggleState() && !shouldDrawButtonAsDown)
    {
        g.setColour(backgroundColour);
        g.fillRect(0.0f, 0.0f, w, h);
        fillSheen(g, w, h);
        g.setColour(juce::Colours::black);
        g.drawRect(bounds, 1.0f);
        // The bottom edge is thicker than the others, which makes the button look raised.
        g.fillRect(0.0f, h - 2.0f, w, 2.0f);
        g.setColour(outlineGrey);
        g.drawRect(bounds.reduced(2.0f), 1.0f);
        return;
    }

    // The pressed form is darker, has no sheen and moves its black edges inward. At a height of 20
    // they cover rows 1 to 2 and 17 to 18, leaving rows 0 and 19 in the button colour.
    g.setColour(backgroundColour.withMultipliedBrightness(0.8f));
    g.fillRect(0.0f, 0.0f, w, h);
    g.setColour(juce::Colours::black);
    g.drawRect(juce::Rectangle<float>(0.0f, 1.0f, w, h - 2.0f), 1.0f);
    g.fillRect(0.0f, 1.0f, w, 2.0f);
    g.fillRect(0.0f, h - 3.0f, w, 2.0f);
}

void TslLook::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool shouldDrawButtonAsDown)
{
    const juce::Font font(getTextButtonFont(button, button.getHeight()));
    g.setFont(font);
    // While held down the text takes the on colour, toggled or not.
    const bool on = button.getToggleState() || shouldDrawButtonAsDown;
    g.setColour(button.findColour(on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                    .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));

    // The vertical indent is 30 percent of the height but at most 4 pixels: a height of 10 gives
    // 3, and a height of 20 gives 4 instead of 6.
    const int yIndent = std::min(4, button.proportionOfHeight(0.3f));
    const int cornerSize = std::min(button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt(font.getHeight() * 0.6f);
    // A side joined to another button gets a smaller indent. For a 60 by 20 button cornerSize is
    // 10, so a free side gets 2 + 10 / 2 = 7 and a joined side 2 + 10 / 4 = 4 in whole numbers.
    // The font cap matters for small text: a height of 10 limits the indent to 6.
    const int leftIndent = std::min(fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = std::min(fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;
    // On a very narrow button the indents can use up the width, and then no text is drawn.
    if (textWidth > 0)
        g.drawFittedText(button.getButtonText(), leftIndent, yIndent, textWidth,
                         button.getHeight() - yIndent * 2, juce::Justification::centred, 2);
}

// ---------------------------------------------------------------------------------------------
// Tree views

void TslLook::drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                       bool isOpen, bool)
{
    // Setting the lowest bit makes the size odd, so a one-pixel stroke has an exact middle row and
    // column. A 20 pixel area is capped at 16 and gives 11; a 12 pixel area gives 8, which becomes
    // 9.
    const int boxSize = juce::roundToInt(std::min({16.0f, area.getWidth(), area.getHeight()}) * 0.7f) | 1;
    // Whole-number placement keeps the box edges on pixel boundaries, so they stay sharp.
    const int x = (static_cast<int>(area.getWidth()) - boxSize) / 2 + static_cast<int>(area.getX());
    const int y = (static_cast<int>(area.getHeight()) - boxSize) / 2 + static_cast<int>(area.getY());
    const juce::Rectangle<float> box(static_cast<float>(x), static_cast<float>(y),
                                     static_cast<float>(boxSize), static_cast<float>(boxSize));
    g.setColour(lightGrey);
    g.fillRect(box);
    g.setColour(darkGrey);
    g.drawRect(box);

    // For a box of 11 the strokes are 6.5 long and lie on row and column 5, the middle of 0 to 10.
    const float size = static_cast<float>(boxSize) * 0.5f + 1.0f;
    const auto centre = static_cast<float>(boxSize / 2);
    g.fillRect(static_cast<float>(x) + (static_cast<float>(boxSize) - size) * 0.5f,
               static_cast<float>(y) + centre, size, 1.0f);
    // The horizontal stroke alone reads as a minus; a closed item adds the vertical one to make a
    // plus.
    if (!isOpen)
        g.fillRect(static_cast<float>(x) + centre,
                   static_cast<float>(y) + (static_cast<float>(boxSize) - size) * 0.5f, 1.0f, size);
}

// ---------------------------------------------------------------------------------------------
// Popup menus and combo boxes

void TslLook::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(darkGrey);
    g.setColour(outlineGrey);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)),
               2.0f);
}

juce::Font TslLook::getPopupMenuFont()
{
    // This height also drives getIdealPopupMenuItemSize, so changing it changes the size of menu
    // rows.
    return juce::Font(14.0f);
}

void TslLook::drawPopupMenuUpDownArrow(juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // The strip is solid from its middle to the outer edge and fades towards the menu's items,
    // downwards for the up arrow and upwards for the down arrow.
    g.setGradientFill(juce::ColourGradient(darkGrey, 0.0f, h * 0.5f, darkGrey.withAlpha(0.0f), 0.0f,
                                           isScrollUpArrow ? h : 0.0f, false));
    g.fillRect(1.0f, 1.0f, w - 2.0f, h - 2.0f);

    // y1 is the arrow's base and y2 its tip, so swapping the two factors flips it. At a height of
    // 20 the up arrow has its base at 12, its tip at 6 and reaches 6 pixels either side of the
    // centre.
    const float y1 = (isScrollUpArrow ? 0.6f : 0.3f) * h;
    const float y2 = (isScrollUpArrow ? 0.3f : 0.6f) * h;
    juce::Path arrow;
    arrow.addTriangle(w * 0.5f - 0.3f * h, y1, w * 0.5f + 0.3f * h, y1, w * 0.5f, y2);
    g.setColour(lightGrey);
    g.fillPath(arrow);
}

void TslLook::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                        int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    // Separators ignore the text: they are half a standard row high, or 10 pixels when no standard
    // height is given.
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }
    auto font = getPopupMenuFont();
    // A fixed row height can shrink the font but never enlarge it. A row of 13 limits the text to
    // 13 / 1.3 = 10, while a row of 26 would allow 20 and keeps 14.
    if (standardMenuItemHeight > 0 && font.getHeight() > static_cast<float>(standardMenuItemHeight) / 1.3f)
        font.setHeight(static_cast<float>(standardMenuItemHeight) / 1.3f);
    idealHeight =
        standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt(font.getHeight() * 1.3f);
    // The margins grow with the row. With no standard height, the 14 pixel font gives a row of 18
    // and adds 36 to the text width.
    idealWidth = font.getStringWidth(text) + idealHeight * 2;
}

void TslLook::drawComboBox(juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox& box)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // Colours come from the box, so one box can differ from the look's defaults.
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRect(0.0f, 0.0f, w, h);
    fillSheen(g, w, h);

    const auto bounds = box.getLocalBounds().toFloat();
    g.setColour(juce::Colours::black);
    g.drawRect(bounds, 1.0f);
    g.fillRect(0.0f, h - 2.0f, w, 2.0f);
    g.setColour(box.findColour(juce::ComboBox::outlineColourId));
    g.drawRect(bounds.reduced(2.0f), 1.0f);

    // A disabled box keeps its frame and loses only the arrow.
    if (!box.isEnabled())
        return;
    const auto bx = static_cast<float>(buttonX), by = static_cast<float>(buttonY);
    const auto bw = static_cast<float>(buttonW), bh = static_cast<float>(buttonH);
    juce::Path arrow;
    // The first point is the tip, below the other two. In a 20 by 20 button area it lies at (10,
    // 14), with the base from 6 to 14 at height 8.
    arrow.addTriangle(bx + 0.5f * bw, by + 0.7f * bh, bx + 0.7f * bw, by + 0.4f * bh, bx + 0.3f * bw,
                      by + 0.4f * bh);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId));
    g.fillPath(arrow);
}

juce::Font TslLook::getComboBoxFont(juce::ComboBox& box)
{
    // The text follows the box's height, whereas the menu it opens uses the fixed popup font.
    return juce::Font(static_cast<float>(box.getHeight()) * 0.7f);
}

// ---------------------------------------------------------------------------------------------
// Sliders

void TslLook::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider)
{
    // Fills the whole clip area rather than the slider rectangle, and comes first because
    // everything else is drawn over it.
    g.fillAll(slider.findColour(juce::Slider::backgroundColourId));

    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
    {
        // The two factors multiply: an enabled bar keeps 0.9 of the thumb colour's saturation and
        // a disabled one 0.45.
        const auto bar = slider.findColour(juce::Slider::thumbColourId)
                             .withMultipliedSaturation(slider.isEnabled() ? 1.0f : 0.5f)
                             .withMultipliedSaturation(0.9f);
        const auto area =
            style == juce::Slider::LinearBar
                ? juce::Rectangle<float>(static_cast<float>(x), static_cast<float>(y),
                                         sliderPos - static_cast<float>(x), static_cast<float>(height))
                : juce::Rectangle<float>(static_cast<float>(x), sliderPos, static_cast<float>(width),
                                         static_cast<float>(height) - sliderPos);
        // Slivers of 1.1 pixels or less are skipped, so a bar at its minimum shows just the
        // background.
        if (area.getWidth() <= 1.1f || area.getHeight() <= 1.1f)
            return;
        g.setColour(bar);
        g.fillRect(area);
        return;
    }

    // This virtual call is where a derived look can replace the bar. For two- and three-value
    // styles the version here returns at once, and the thumb step below draws them.
    drawLinearSliderBackground(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    // Plain horizontal and vertical sliders show their value by the bar alone.
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
        drawLinearSliderThumb(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void TslLook::drawBarTrack(juce::Graphics& g, juce::Rectangle<int> area, juce::Slider& slider)
{
    // The brightness is replaced, not scaled, so the track is nearly black whatever brightness the
    // track colour has; its hue and alpha are kept.
    g.setColour(slider.findColour(juce::Slider::trackColourId).withBrightness(0.1f));
    g.fillRect(area);
}

// Has to run after the bar is filled: the sheen, clear at the top and ten percent white at the
// bottom, is meant to tint track and bar alike, and the outline covers the edges of both.
void TslLook::drawBarSheenAndOutline(juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto x = static_cast<float>(area.getX());
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x00ffffff), x, static_cast<float>(area.getY()),
                                           juce::Colours::white.withAlpha(0.1f), x,
                                           static_cast<float>(area.getBottom()), false));
    g.fillRect(area);
    g.setColour(outlineGrey);
    g.drawRect(area.toFloat(), 2.0f);
}

void TslLook::drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float, float, juce::Slider::SliderStyle style,
                                         juce::Slider& slider)
{
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
        return;
    const juce::Rectangle<int> area(x, y, width, height);
    drawBarTrack(g, area, slider);

    // Truncating to whole pixels keeps the bar's end sharp: a position of 45.7 ends the bar at 45
    // before it is inset.
    const int position = static_cast<int>(sliderPos);
    // Horizontal bars grow from the left edge to the position, vertical ones from the bottom edge
    // up to it.
    const auto bar = style == juce::Slider::LinearHorizontal
                         ? area.withWidth(position - x)
                         : juce::Rectangle<int>(x, position, width, area.getBottom() - position);
    g.setColour(slider.findColour(juce::Slider::thumbColourId));
    // The inset matches the two-pixel outline. A bar of four pixels or less therefore leaves
    // nothing to fill.
    g.fillRect(bar.reduced(2));

    drawBarSheenAndOutline(g, area);
}

void TslLook::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider)
{
    using S = juce::Slider;
    const bool twoValue = style == S::TwoValueHorizontal || style == S::TwoValueVertical;
    const bool threeValue = style == S::ThreeValueHorizontal || style == S::ThreeValueVertical;
    // Single-value styles have no thumb here.
    if (!twoValue && !threeValue)
        return;

    // At most 7 and at most half the slider's smaller side, so the insets taken from it below fit
    // small sliders too.
    const float t = static_cast<float>(std::min({7, slider.getWidth() / 2, slider.getHeight() / 2}));
    const float outline = slider.isEnabled() ? 0.8f : 0.3f;
    const auto thumbColour = slider.findColour(S::thumbColourId);
    const float sphere = static_cast<float>(getSliderThumbRadius(slider) - 2);

    if (style == S::ThreeValueVertical)
        drawGlassSphere(g, static_cast<float>(x) + static_cast<float>(width) * 0.5f - sphere,
                        sliderPos - sphere, sphere * 2.0f, thumbColour, outline);
    else if (style == S::ThreeValueHorizontal)
        drawGlassSphere(g, sliderPos - sphere,
                        static_cast<float>(y) + static_cast<float>(height) * 0.5f - sphere, sphere * 2.0f,
                        thumbColour, outline);

    if (style == S::TwoValueHorizontal || style == S::ThreeValueHorizontal)
    {
        const auto w = static_cast<float>(width), h = static_cast<float>(height);
        g.setColour(juce::Colour(0xffaeaeae));
        g.fillRect(0.0f, 0.0f, w + t, h);
        g.setColour(juce::Colours::black);
        g.fillRect(t * 0.5f, t * 0.5f, w, h - t);
        g.setColour(thumbColour);
        // The band spans the two values, shifted and trimmed by fractions of t. With t at 7 and
        // values at 20 and 80, it starts at 14.75 and is 59.125 wide.
        g.fillRect(minSliderPos - t * 0.75f, t * 0.5f, (maxSliderPos - minSliderPos) - t * 0.5f * 0.25f,
                   h - t);
        // The pointers below belong to the vertical styles.
        return;
    }

    // The lower value's pointer lies left of the centre line and the upper value's right of it, so
    // they stay apart when the values meet. The limits keep both within a narrow slider.
    drawGlassPointer(g,
                     std::max(0.0f, static_cast<float>(x) + static_cast<float>(width) * 0.5f - sphere * 2.0f),
                     minSliderPos - sphere, sphere * 2.0f, thumbColour, outline, 1);
    drawGlassPointer(g,
                     std::min(static_cast<float>(x + width) - sphere * 2.0f,
                              static_cast<float>(x) + static_cast<float>(width) * 0.5f),
                     maxSliderPos - std::min(sphere, static_cast<float>(width) * 0.4f), sphere * 2.0f,
                     thumbColour, outline, 3);
}

void TslLook::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                               float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                               juce::Slider& slider)
{
    // A proportion of 0.25 on a 1.2 pi to 2.8 pi sweep gives 1.6 pi.
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    // The wedge starts at the sweep's beginning, so it is empty at the minimum; the pointer shares
    // its far end.
    drawKnob(g, x, y, width, height, angle, rotaryStartAngle, angle, slider);
}

void TslLook::drawKnob(juce::Graphics& g, int x, int y, int width, int height, float valueAngle,
                       float wedgeFrom, float wedgeTo, juce::Slider& slider)
{
    // Whole-number halves and the two-pixel margin give r = 38 for 80 by 80. A side of 5 or less
    // gives zero or below and draws nothing, while 6 gives 1 and is drawn.
    const float r = static_cast<float>(std::min(width / 2, height / 2)) - 2.0f;
    if (r <= 0.5f)
        return; // too small to draw anything meaningful

    const float cx = static_cast<float>(x) + static_cast<float>(width) * 0.5f;
    const float cy = static_cast<float>(y) + static_cast<float>(height) * 0.5f;
    const juce::Rectangle<float> box(cx - r, cy - r, 2.0f * r, 2.0f * r);

    const float alpha = slider.isEnabled() ? 1.0f : 0.5f;
    // withAlpha replaces the colour's own alpha, so a translucent fill colour is drawn as strongly
    // as an opaque one. Only the enabled state decides: 1.0 or 0.5, which makes the wedge 0.8 or
    // 0.4.
    const auto fill = slider.findColour(juce::Slider::rotarySliderFillColourId).withAlpha(alpha);
    const auto wedge = fill.withMultipliedAlpha(0.8f);

    const juce::ColourGradient inner(darkGrey, static_cast<float>(width) * 0.5f,
                                     static_cast<float>(height) * 0.5f, lighterGrey, box.getX() + 0.1f * r,
                                     box.getY() + 0.1f * r, true);
    const juce::ColourGradient cap(lighterGrey, 0.0f, 0.0f, darkGrey, 0.0f, static_cast<float>(height),
                                   false);

    // Discs are stacked from large to small. Reducing the box by 0.1 r leaves a radius of 0.9 r,
    // so this black disc remains visible as the rim outside it.
    g.setColour(juce::Colours::black);
    g.fillEllipse(box);

    g.setGradientFill(inner);
    g.fillEllipse(box.reduced(0.1f * r));

    juce::Path value;
    // The zero inner proportion makes a full pie down to the centre. The cap drawn next hides all
    // but the ring from 0.7 r to 0.9 r. Equal angles give an empty wedge.
    value.addPieSegment(box.reduced(0.1f * r), wedgeFrom, wedgeTo, 0.0f);
    g.setColour(wedge);
    g.fillPath(value);

    g.setGradientFill(cap);
    g.fillEllipse(box.reduced(0.3f * r));

    juce::Path pointer;
    // Built pointing straight up from the origin, 0.7 r long and a tenth of r thick: 26.6 by 3.8
    // pixels when r is 38.
    pointer.addLineSegment(juce::Line<float>(0.0f, 0.0f, 0.0f, -0.7f * r), 2.0f * r * 0.05f);
    // The rotation has to come before the move; the other way round, the pointer would swing about
    // the component's corner instead of the knob's centre.
    pointer.applyTransform(juce::AffineTransform::rotation(valueAngle).translated(cx, cy));
    g.setColour(fill);
    g.fillPath(pointer);

    // The inner cap hides the pointer's inner part: it shows from 0.3 r to 0.7 r.
    g.setGradientFill(cap);
    g.fillEllipse(box.reduced(0.7f * r));

    g.setColour(juce::Colours::black);
    // Drawn last, so it covers the seam where the wedge, the cap and the pointer's tip meet at 0.7
    // r.
    g.drawEllipse(box.reduced(0.3f * r), 2.0f);
}

juce::Label* TslLook::createSliderTextBox(juce::Slider& slider)
{
    using S = juce::Slider;
    // Returned as a raw pointer, so ownership passes to the caller.
    auto* label = new SliderLabelComp();
    const bool bar =
        slider.getSliderStyle() == S::LinearBar || slider.getSliderStyle() == S::LinearBarVertical;
    label->setJustificationType(juce::Justification::centred);
    label->setFont(juce::Font(10.0f));
    label->setKeyboardType(juce::TextInputTarget::decimalKeyboard);
    label->setColour(juce::Label::textColourId, slider.findColour(S::textBoxTextColourId));
    // Editing the value opens a TextEditor inside the label, which takes its colours from the
    // label, so both sets of ids are filled in.
    label->setColour(juce::TextEditor::textColourId, slider.findColour(S::textBoxTextColourId));
    label->setColour(juce::Label::backgroundColourId,
                     bar ? juce::Colours::transparentBlack : slider.findColour(S::textBoxBackgroundColourId));
    label->setColour(juce::Label::outlineColourId, slider.findColour(S::textBoxOutlineColourId));
    label->setColour(juce::TextEditor::outlineColourId, slider.findColour(S::textBoxOutlineColourId));
    // The configured alpha is overridden: the editor is opaque, except on bar styles, where it is
    // 70 percent opaque.
    label->setColour(juce::TextEditor::backgroundColourId,
                     slider.findColour(S::textBoxBackgroundColourId).withAlpha(bar ? 0.7f : 1.0f));
    label->setColour(juce::TextEditor::highlightColourId, slider.findColour(S::textBoxHighlightColourId));
    return label;
}

// ---------------------------------------------------------------------------------------------
// Tabs

void TslLook::createTabButtonShape(juce::TabBarButton& button, juce::Path& p, bool isMouseOver,
                                   bool isMouseDown)
{
    // The shape below is made for tabs at the top; the other orientations use the stock JUCE
    // shape.
    if (button.getTabbedButtonBar().getOrientation() != juce::TabbedButtonBar::TabsAtTop)
    {
        LookAndFeel_V2::createTabButtonShape(button, p, isMouseOver, isMouseDown);
        return;
    }
    const auto area = button.getActiveArea();
    const auto w = static_cast<float>(area.getWidth());
    const auto h = static_cast<float>(area.getHeight());
    p.startNewSubPath(0.0f, h);
    p.lineTo(w, h);
    p.lineTo(w, 0.0f);
    p.lineTo(0.0f, 0.0f);
    p.closeSubPath();
    // Rounding works on the finished, closed rectangle and replaces the path, so the outline must
    // be complete before this call.
    p = p.createPathWithRoundedCorners(3.0f);
}

void TslLook::fillTabButtonShape(juce::TabBarButton& button, juce::Graphics& g, const juce::Path& path, bool,
                                 bool)
{
    const bool front = button.isFrontTab();
    const auto background = button.getTabBackgroundColour();
    // Tabs behind the front one are dimmed to 70 percent brightness.
    g.setColour(front ? background : background.withMultipliedBrightness(0.7f));
    g.fillPath(path);

    const auto bounds = path.getBounds();
    g.setColour(button
                    .findColour(front ? juce::TabbedButtonBar::frontOutlineColourId
                                      : juce::TabbedButtonBar::tabOutlineColourId,
                                false)
                    .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));
    // The base line is taken from the path's bounds, so it follows whatever shape
    // createTabButtonShape made.
    g.drawLine(bounds.getX(), bounds.getBottom(), bounds.getRight(), bounds.getBottom(), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Value label

TslLook::SliderLabelComp::SliderLabelComp()
    : juce::Label({}, {})
{
}

// Deliberately empty: the inherited handler would pass the event to the parent slider and change
// its value.
void TslLook::SliderLabelComp::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

void TslLook::SliderLabelComp::paint(juce::Graphics& g)
{
    // Puts a darker backing, a grey of about 12 instead of 39, under the label, so the text stays
    // readable when the label's own background is transparent.
    g.setColour(darkGrey.withMultipliedBrightness(0.3f));
    g.fillRect(getLocalBounds());
    // The text goes through the look's usual label drawing, and has to follow the fill or it would
    // be covered.
    getLookAndFeel().drawLabel(g, *this);
}

} // namespace tsl
