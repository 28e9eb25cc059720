// Renders the toolkit's pieces into PNG images for people to look at:
//
//     lowmancer-toolkit-gallery <folder>
//
// every embedded icon, knobs at minimum, centre and maximum, the bipolar knob and slider below
// and above the centre, a disabled knob, linear sliders, a popup menu and text buttons.

#include "toolkit/Assets.h"
#include "toolkit/TslBipolarLook.h"
#include "toolkit/TslKnob.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// Writes one image as PNG and prints the full path of the target to stdout, while messages about
// problems go to stderr.
void save(const juce::Image& image, const juce::File& file)
{
    // A juce::FileOutputStream on an existing file starts at its end, so without this delete a
    // second run would append the new PNG behind the old one.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
    std::cout << file.getFullPathName() << "\n";
}

// Paints the component straight into an image, with no window involved. Its size must be set
// beforehand, because the image takes its width and height from it.
juce::Image snapshot(juce::Component& c, juce::Colour background)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    // Filled first, so that whatever the component leaves transparent shows this colour in the
    // PNG.
    g.fillAll(background);
    c.paintEntireComponent(g, true);
    return image;
}

void icons(const juce::File& folder)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name(BinaryData::namedResourceList[i]);
        // The generated resource names are C++ identifiers, in which the dot of a file name has
        // become an underscore, hence "_svg" and not ".svg".
        if (!name.endsWith("_svg"))
            continue;
        int size = 0;
        const char* data = BinaryData::getNamedResource(name.toRawUTF8(), size);
        const auto drawable = tsl::drawableFrom(data, size);
        // An unreadable icon is reported and skipped, so the remaining ones still get rendered.
        if (drawable == nullptr)
        {
            std::cerr << "cannot read " << name << "\n";
            continue;
        }
        const auto bounds = drawable->getDrawableBounds();
        // Scales each icon to a height of 120 pixels and keeps its proportions: bounds of 48 x 24
        // give a factor of 5 and an image of 240 x 120.
        const float factor = 120.0f / bounds.getHeight();
        juce::Image image(juce::Image::ARGB, juce::roundToInt(bounds.getWidth() * factor), 120, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xff191919));
        drawable->drawWithin(g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        save(image, folder.getChildFile("icon-" + name + ".png"));
    }
}

// Builds a control ready for snapshot(). It refers to the look without owning it, so the look must
// stay alive until the caller detaches it.
std::unique_ptr<tsl::TslKnob> knob(juce::LookAndFeel& look, juce::Slider::SliderStyle style,
                                   juce::Colour colour, double value, int w, int h)
{
    auto k = std::make_unique<tsl::TslKnob>();
    k->setLookAndFeel(&look);
    k->setSliderStyle(style);
    k->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // Set before the value, since a slider limits a value to its current range and snaps it to the
    // step.
    k->setRange(0.0, 1.0, 0.001);
    // The alpha byte is 00, which makes this background colour fully transparent.
    k->setColour(juce::Slider::backgroundColourId, juce::Colour(0x00272727));
    k->setColour(juce::Slider::rotarySliderFillColourId, colour);
    k->setColour(juce::Slider::thumbColourId, colour);
    k->setValue(value, juce::dontSendNotification);
    k->setSize(w, h);
    return k;
}

void sliders(const juce::File& folder, tsl::TslLook& look, tsl::TslBipolarLook& bipolar)
{
    const juce::Colour green(0xff4bc89a), orange(0xffc67624), yellow(0xffccb51f);
    // Each row becomes one PNG called after its name, so names must be unique or a later row would
    // replace an earlier picture. With the range 0 to 1 the centre is 0.5, so 0.3 lies below it
    // and 0.8 above.
    const struct
    {
        const char* name;
        juce::LookAndFeel* look;
        juce::Slider::SliderStyle style;
        juce::Colour colour;
        double value;
        bool enabled;
        int w, h;
    } pieces[] = {
        {"knob-minimum", &look, juce::Slider::RotaryVerticalDrag, green, 0.0, true, 80, 80},
        {"knob-centre", &look, juce::Slider::RotaryVerticalDrag, green, 0.5, true, 80, 80},
        {"knob-maximum", &look, juce::Slider::RotaryVerticalDrag, green, 1.0, true, 80, 80},
        {"knob-disabled", &look, juce::Slider::RotaryVerticalDrag, green, 0.7, false, 80, 80},
        {"knob-40px", &look, juce::Slider::RotaryVerticalDrag, orange, 0.3, true, 40, 40},
        {"bipolar-knob-below-centre", &bipolar, juce::Slider::RotaryVerticalDrag, orange, 0.3, true, 80, 80},
        {"bipolar-knob-centre", &bipolar, juce::Slider::RotaryVerticalDrag, orange, 0.5, true, 80, 80},
        {"bipolar-knob-above-centre", &bipolar, juce::Slider::RotaryVerticalDrag, orange, 0.8, true, 80, 80},
        {"slider-horizontal", &look, juce::Slider::LinearHorizontal, green, 0.6, true, 160, 24},
        {"slider-vertical", &look, juce::Slider::LinearVertical, green, 0.6, true, 24, 120},
        {"bipolar-slider-below-centre", &bipolar, juce::Slider::LinearHorizontal, yellow, 0.25, true, 181,
         20},
        {"bipolar-slider-above-centre", &bipolar, juce::Slider::LinearHorizontal, yellow, 0.8, true, 181, 20},
        {"bar-slider", &look, juce::Slider::LinearBar, green, 0.4, true, 160, 24},
    };
    for (const auto& p : pieces)
    {
        auto k = knob(*p.look, p.style, p.colour, p.value, p.w, p.h);
        k->setEnabled(p.enabled);
        save(snapshot(*k, juce::Colour(0xff191919)), folder.getChildFile(juce::String(p.name) + ".png"));
        // Detaches the look, which belongs to main(), before the control is destroyed at the end
        // of this pass.
        k->setLookAndFeel(nullptr);
    }
}

void buttons(const juce::File& folder, tsl::TslLook& look)
{
    for (const bool down : {false, true})
    {
        juce::TextButton button("BUTTON");
        button.setLookAndFeel(&look);
        button.setSize(100, 30);
        button.setColour(juce::TextButton::buttonColourId, juce::Colour(0xff272727));
        // The pressed picture comes from the toggle state; no mouse press is simulated.
        button.setToggleState(down, juce::dontSendNotification);
        save(snapshot(button, juce::Colour(0xff191919)),
             folder.getChildFile(down ? "text-button-pressed.png" : "text-button.png"));
        button.setLookAndFeel(nullptr);
    }
}

// A popup menu as the menu window paints it: background, items (one highlighted, one coloured),
// a separator and a disabled item, drawn through the look's own operations.
void popupMenu(const juce::File& folder, tsl::TslLook& look)
{
    // The empty string stands for the separator. The drawing loop picks rows by index, so
    // reordering the items means adapting it: 0 is coloured, 1 highlighted, 4 disabled.
    const juce::StringArray items{"Hollow_Ox", "Tape_Wobble", "Telephone_Line", "", "LOWMANCER V 1.0.0"};
    int width = 0;
    for (const auto& item : items)
    {
        int w = 0, h = 0;
        // Only the width is used; the height in h is dropped in favour of the fixed row height
        // below.
        look.getIdealPopupMenuItemSize(item, item.isEmpty(), -1, w, h);
        width = std::max(width, w + 8);
    }
    const int itemHeight = 22;
    // Five rows of 22 plus 8 make 118 pixels. Rows start at y = 4 and the last ends at 114, which
    // leaves a margin of 4 at top and bottom.
    juce::Image image(juce::Image::ARGB, width, itemHeight * items.size() + 8, true);
    juce::Graphics g(image);
    look.drawPopupMenuBackground(g, image.getWidth(), image.getHeight());
    for (int i = 0; i < items.size(); ++i)
    {
        const juce::Rectangle<int> area(0, 4 + i * itemHeight, width, itemHeight);
        // Kept in a local because the look takes a pointer to the text colour; the other rows pass
        // null, meaning no colour of their own.
        const auto colour = i == 0 ? juce::Colour(0xff1c91ab) : juce::Colour();
        look.drawPopupMenuItem(g, area, items[i].isEmpty(), i != 4, i == 1, false, false, items[i], {},
                               nullptr, i == 0 ? &colour : nullptr);
    }
    save(image, folder.getChildFile("popup-menu.png"));
}
} // namespace

int main(int argc, char** argv)
{
    // Declared first so that it is destroyed last: JUCE must be running before the looks and
    // components are created and until they are gone.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    if (argc != 2)
    {
        std::cerr << "usage: lowmancer-toolkit-gallery <folder>\n";
        return 2;
    }
    // A relative argument is resolved against the working directory, while an absolute path is
    // taken as it is.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    folder.createDirectory();

    // Both looks live until main() returns, and so outlast every component that borrows them.
    tsl::TslLook look;
    tsl::TslBipolarLook bipolar;
    icons(folder);
    sliders(folder, look, bipolar);
    buttons(folder, look);
    popupMenu(folder, look);
    return 0;
}
