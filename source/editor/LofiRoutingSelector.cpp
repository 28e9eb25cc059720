#include "editor/LofiRoutingSelector.h"

namespace
{
const juce::Colour green{0xff199143};

// A rectangle given as fractions of the icon's size, each component rounded to whole pixels.
juce::Rectangle<int> part(const juce::Component& c, float x, float y, float w, float h)
{
    const auto width = static_cast<float>(c.getWidth()), height = static_cast<float>(c.getHeight());
    return {juce::roundToInt(x * width), juce::roundToInt(y * height), juce::roundToInt(w * width),
            juce::roundToInt(h * height)};
}

void fill(juce::Graphics& g, juce::Rectangle<int> r)
{
    g.setColour(green);
    g.fillRect(r);
}

// The two reduction blocks, one above the other.
void blocks(juce::Graphics& g, const juce::Component& c)
{
    fill(g, part(c, 0.35f, 0.1f, 0.3f, 0.3f));
    fill(g, part(c, 0.35f, 0.6f, 0.3f, 0.3f));
}
} // namespace

void LofiChainIcon::paint(juce::Graphics& g)
{
    blocks(g, *this);
    fill(g, part(*this, 0.47f, 0.4f, 0.06f, 0.2f));
    fill(g, part(*this, 0.65f, 0.72f, 0.2f, 0.06f));
}

void LofiParallelIcon::paint(juce::Graphics& g)
{
    blocks(g, *this);
    fill(g, part(*this, 0.65f, 0.22f, 0.2f, 0.06f));
    fill(g, part(*this, 0.65f, 0.72f, 0.2f, 0.06f));
    fill(g, part(*this, 0.8f, 0.22f, 0.06f, 0.3f));
    fill(g, part(*this, 0.8f, 0.48f, 0.06f, 0.3f));
    fill(g, part(*this, 0.8f, 0.47f, 0.2f, 0.06f));
}

void LofiRingIcon::paint(juce::Graphics& g)
{
    blocks(g, *this);
    g.setColour(green);
    g.drawEllipse(part(*this, 0.25f, 0.25f, 0.5f, 0.5f).toFloat(), 2.0f);
}

LofiRoutingSelector::LofiRoutingSelector(juce::AudioProcessorParameter& parameter,
                                         juce::NormalisableRange<float> range)
    : handle(parameter, std::move(range))
    , icons{std::make_unique<LofiChainIcon>(), std::make_unique<LofiParallelIcon>(),
            std::make_unique<LofiRingIcon>()}
{
    for (auto& icon : icons)
        addAndMakeVisible(*icon);
    button.setAlpha(0.0f);
    addAndMakeVisible(button);
    button.addListener(this);
    index = handle.getIndex();
    showIcon();
    setSize(200, 200);
}

LofiRoutingSelector::~LofiRoutingSelector()
{
    button.removeListener(this);
}

void LofiRoutingSelector::resized()
{
    for (auto& icon : icons)
        icon->setBounds(getLocalBounds());
    button.setBounds(getLocalBounds());
}

void LofiRoutingSelector::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff272727).withAlpha(0.0f));
}

void LofiRoutingSelector::buttonClicked(juce::Button* clicked)
{
    if (clicked != &button)
        return;
    index = index < static_cast<int>(icons.size()) - 1 ? index + 1 : 0;
    handle.setIndex(index);
    showIcon();
}

void LofiRoutingSelector::refreshFromParameter()
{
    const int current = handle.getIndex();
    if (current == index)
        return;
    index = current;
    showIcon();
}

void LofiRoutingSelector::showIcon()
{
    for (std::size_t i = 0; i < icons.size(); ++i)
        icons[i]->setVisible(static_cast<int>(i) == index);
    repaint();
}
