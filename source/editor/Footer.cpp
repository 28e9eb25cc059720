/*
 * Lays out and draws the window's bottom strip and passes each button press on to the
 * FooterCommands it owns. Positions are worked out from the footer's size, most of them from the
 * preset name box, so moving that box moves the arrows and icon buttons with it. The name shown is
 * not pushed here by the preset: refreshPresetName has to be called repeatedly, and each time it
 * compares the live parameters with the preset's stored values to decide on the modified mark.
 */
#include "editor/Footer.h"

#include "state/ParameterSet.h"
#include "toolkit/Assets.h"

#include <cmath>

namespace lowmancer
{

namespace
{
// Nearest integer, halves to even, of a proportion of a size.
int r(double proportion, int size)
{
    // nearbyint follows the current rounding mode, by default to nearest with halves to even: 2.5
    // gives 2 and 3.5 gives 4, where roundf would give 3 and 4.
    return static_cast<int>(std::nearbyint(proportion * static_cast<double>(size)));
}

// Position and size are rounded separately, so a right edge can differ by a pixel from its own
// rounded proportion. At width 636 the name box runs from 223 for 191 pixels and ends at 414,
// though 0.65 of 636 rounds to 413.
juce::Rectangle<int> placed(const Footer::Proportions& p, int w, int h)
{
    return {r(p.x, w), r(p.y, h), r(p.w, w), r(p.h, h)};
}
} // namespace

Footer::Footer(const EditorContext& context)
    : commands(context)
    , preset(context.presets.getCurrentPreset())
    , parameters(context.presets.getParameters())
    , prevIcon(tsl::drawableFrom(BinaryData::PrevIco_svg, BinaryData::PrevIco_svgSize))
    , prevDownIcon(tsl::drawableFrom(BinaryData::PrevIcoDown_svg, BinaryData::PrevIcoDown_svgSize))
    , nextIcon(tsl::drawableFrom(BinaryData::NextIco_svg, BinaryData::NextIco_svgSize))
    , nextDownIcon(tsl::drawableFrom(BinaryData::NextIcoDown_svg, BinaryData::NextIcoDown_svgSize))
    , saveIcon(tsl::drawableFrom(BinaryData::DiskIco_svg, BinaryData::DiskIco_svgSize))
    , configIcon(tsl::drawableFrom(BinaryData::ConfigIco_svg, BinaryData::ConfigIco_svgSize))
    , randomIcon(tsl::drawableFrom(BinaryData::Rnd_svg, BinaryData::Rnd_svgSize))
    , randomDownIcon(tsl::drawableFrom(BinaryData::Rnd_Clicked_svg, BinaryData::Rnd_Clicked_svgSize))
    , presetNameLabel(std::make_unique<juce::Label>())
    , presetMenuButton(std::make_unique<juce::TextButton>())
    , prevButton(std::make_unique<juce::DrawableButton>("prev", juce::DrawableButton::ImageStretched))
    , nextButton(std::make_unique<juce::DrawableButton>("next", juce::DrawableButton::ImageStretched))
    , saveButton(std::make_unique<juce::DrawableButton>("save", juce::DrawableButton::ImageFitted))
    , configButton(std::make_unique<juce::DrawableButton>("config", juce::DrawableButton::ImageFitted))
    , randomButton(std::make_unique<juce::DrawableButton>("rnd", juce::DrawableButton::ImageFitted))
    , makerWordmark(tsl::drawableFrom(BinaryData::makerWordmark_svg, BinaryData::makerWordmark_svgSize))
    , productWordmark(tsl::drawableFrom(BinaryData::productWordmark_svg, BinaryData::productWordmark_svgSize))
{
    presetNameLabel->setFont(juce::Font(16.0f, juce::Font::plain));
    presetNameLabel->setJustificationType(juce::Justification::centred);
    presetNameLabel->setEditable(false, false, false);
    // Fully transparent but still visible to the framework, so it takes clicks and Tab focus while
    // the name label underneath shows through.
    presetMenuButton->setAlpha(0.0f);

    // The second image, for the pointer resting on the button, is left null: the normal image then
    // stays in place while hovering.
    prevButton->setImages(prevIcon.get(), nullptr, prevDownIcon.get());
    nextButton->setImages(nextIcon.get(), nullptr, nextDownIcon.get());
    saveButton->setImages(saveIcon.get());
    configButton->setImages(configIcon.get());
    randomButton->setImages(randomIcon.get(), nullptr, randomDownIcon.get());

    // The order matters: later children lie on top. The menu button has the same bounds as the
    // name label and must come after it to receive the clicks.
    for (auto* c : std::initializer_list<juce::Component*>{
             presetNameLabel.get(), presetMenuButton.get(), prevButton.get(), nextButton.get(),
             saveButton.get(), configButton.get(), randomButton.get()})
        addAndMakeVisible(c);
    for (auto* b :
         std::initializer_list<juce::Button*>{presetMenuButton.get(), prevButton.get(), nextButton.get(),
                                              saveButton.get(), configButton.get(), randomButton.get()})
    {
        b->addListener(this);
        // Reached by Tab (Return presses them); a click leaves the keyboard with the window.
        b->setMouseClickGrabsKeyboardFocus(false);
    }

    // Calls resized, which places the children, so this has to come after they have been created.
    setSize(640, 115);
}

// The buttons are members and still exist while this body runs, so the listener can be taken off
// each of them here. A button added to the constructor's listener list belongs in this one too.
Footer::~Footer()
{
    for (auto* b :
         std::initializer_list<juce::Button*>{presetMenuButton.get(), prevButton.get(), nextButton.get(),
                                              saveButton.get(), configButton.get(), randomButton.get()})
        b->removeListener(this);
}

// Worked for 636 x 66, with the name box at (223, 13, 191, 20): the previous arrow starts at 223 -
// 5 - 20 = 198 and the next one at 414 + 5 = 419. The icon row starts at 13 + 20 + 5 = 38 and is
// 16 high (0.794 of 20). Save starts at 414 - 40 = 374, settings at 223, and random at 414 + 45 =
// 459.
void Footer::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto name = placed(nameBox, w, h);
    presetNameLabel->setBounds(name);
    presetMenuButton->setBounds(name);
    prevButton->setBounds(name.getX() - arrowGap - arrowWidth, name.getY(), arrowWidth, name.getHeight());
    nextButton->setBounds(name.getRight() + arrowGap, name.getY(), arrowWidth, name.getHeight());
    const int iconY = name.getBottom() + iconButtonGap;
    const int iconHeight = r(iconButtonHeight, name.getHeight());
    saveButton->setBounds(name.getRight() - iconButtonWidth, iconY, iconButtonWidth, iconHeight);
    configButton->setBounds(name.getX(), iconY, iconButtonWidth, iconHeight);
    // The box's own x of 0 is a placeholder that withX replaces; its y, width and height are used
    // as they are.
    randomButton->setBounds(placed(randomBox, w, h).withX(name.getRight() + randomGap));
}

void Footer::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll(juce::Colour(0xff191919));

    // Painted by the footer itself, so it lies behind the name label, which is a child and is
    // drawn afterwards.
    g.setColour(FooterCommands::presetBlue);
    g.fillRoundedRectangle(placed(presetBox, w, h).toFloat(), presetBoxRadius);

    // A shade falling from the panels above.
    const auto centreX = static_cast<float>(r(0.5, w));
    // Both ends share one x, so the gradient runs straight down. It fades to the same colour at
    // zero alpha, which keeps the tint even on the way to transparent.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff272727), centreX, 0.0f, juce::Colour(0x00272727),
                                           centreX, static_cast<float>(shadeHeight), false));
    g.fillRect(0, 0, w, shadeHeight);

    // This box's x is its right edge, so the width is taken off to get the left one: at width 636,
    // 623 - 95 = 528.
    const auto maker = placed(makerWordmarkBox, w, h);
    if (makerWordmark != nullptr)
        makerWordmark->drawWithin(g, maker.withX(maker.getX() - maker.getWidth()).toFloat(),
                                  juce::RectanglePlacement::centred, 1.0f);
    if (productWordmark != nullptr)
        productWordmark->drawWithin(g, placed(productWordmarkBox, w, h).toFloat(),
                                    juce::RectanglePlacement::centred, 1.0f);
}

// Buttons are told apart by address. The two menus get their own button as the place to open at,
// while the save dialog gets the whole footer as its owner.
void Footer::buttonClicked(juce::Button* button)
{
    if (button == presetMenuButton.get())
        commands.showPresetMenu(*presetMenuButton);
    else if (button == prevButton.get())
        commands.stepPreset(presets::Direction::previous);
    else if (button == nextButton.get())
        commands.stepPreset(presets::Direction::next);
    else if (button == saveButton.get())
        commands.showSavePresetDialog(*this);
    else if (button == configButton.get())
        commands.showConfigMenu(*configButton);
    else if (button == randomButton.get())
        commands.randomiseParameters();
}

// Compares values from 0 to 1, parameter by parameter, and stops at the first real difference. A
// preset without stored values counts as unchanged, so it gets no mark.
bool Footer::soundDiffersFromPreset() const
{
    const auto values = preset.getValues();
    if (!values.has_value())
        return false;
    // A host that writes a value back through its own number format may move it by a rounding
    // step, far less than the smallest change a control can make.
    const auto now = normalisedValuesOf(parameters);
    // The two lists are matched by index, so the preset's values must be in the same order as
    // normalisedValuesOf gives them and at least as many. A shift from 0.5 to 0.5000004 is
    // ignored; one to 0.501 counts.
    for (std::size_t i = 0; i < now.size(); ++i)
        if (std::abs(now[i] - (*values)[i]) > 1.0e-6f)
            return true;
    return false;
}

void Footer::refreshPresetName()
{
    // A sound changed since the preset was loaded or saved is marked, until it is saved or
    // another preset loads (undoing the changes takes the mark away too).
    const auto name = preset.getName() + (soundDiffersFromPreset() ? modifiedMark : "");
    // This runs again and again from a timer, so the label is touched just when its text or alpha
    // really changes, which spares needless repaints.
    if (presetNameLabel->getText() != name)
        presetNameLabel->setText(name, juce::dontSendNotification);
    // A preset that could not be loaded stays named, greyed, until something loads.
    const float alpha = preset.isLoaded() ? 1.0f : notLoadedAlpha;
    if (presetNameLabel->getAlpha() != alpha)
        presetNameLabel->setAlpha(alpha);
}

} // namespace lowmancer
