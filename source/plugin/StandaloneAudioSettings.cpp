/*
 * Builds the standalone's audio and MIDI settings panel and opens it in a dialog. Device-manager
 * changes show or hide a banner for the case that no device is open, and the panel's height
 * follows both the banner and the device selector. Closing the dialog destroys the panel, which
 * saves the device state.
 */
#include "plugin/StandaloneAudioSettings.h"

namespace lowmancer
{

StandaloneAudioSettings::StandaloneAudioSettings(juce::StandalonePluginHolder& h, int maxInputs,
                                                 int maxOutputs)
    : holder(h)
    , selector(h.deviceManager, 0, maxInputs, 0, maxOutputs, true, false, true, false)
{
    setOpaque(true);
    noDevice.setText(noDeviceText, juce::dontSendNotification);
    noDevice.setJustificationType(juce::Justification::centredLeft);
    noDevice.setColour(juce::Label::backgroundColourId, juce::Colours::darkgoldenrod);
    noDevice.setColour(juce::Label::textColourId, juce::Colours::black);
    // Added hidden, so with a device open the first check below finds nothing to change.
    addChildComponent(noDevice);
    muteInput.setClickingTogglesState(true);
    muteInput.getToggleStateValue().referTo(holder.getMuteInputValue());
    addAndMakeVisible(muteInput);
    addAndMakeVisible(selector);
    holder.deviceManager.addChangeListener(this);
    showWhetherADeviceIsOpen();
    setSize(500, recommendedHeight());
}

StandaloneAudioSettings::~StandaloneAudioSettings()
{
    holder.deviceManager.removeChangeListener(this);
    holder.saveAudioDeviceState();
}

void StandaloneAudioSettings::show(juce::StandalonePluginHolder& holder, juce::AudioProcessor& processor)
{
    // Channel limit for the selector from the main bus's default layout: 2 for stereo, 0 when
    // there is no such bus.
    const auto channels = [&](bool input)
    {
        auto* bus = processor.getBus(input, 0);
        return bus != nullptr ? juce::jmax(0, bus->getDefaultLayout().size()) : 0;
    };
    juce::DialogWindow::LaunchOptions o;
    o.content.setOwned(new StandaloneAudioSettings(holder, channels(true), channels(false)));
    o.dialogTitle = TRANS("Audio/MIDI Settings");
    o.dialogBackgroundColour =
        o.content->getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
    o.escapeKeyTriggersCloseButton = true;
    o.useNativeTitleBar = true;
    o.resizable = false;
    o.launchAsync();
}

void StandaloneAudioSettings::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

int StandaloneAudioSettings::recommendedHeight() const
{
    const int line = selector.getItemHeight();
    // With 24-pixel lines and a selector under 300 high: 24 + 12 + 300 = 336, or 384 with the
    // banner.
    return (noDevice.isVisible() ? 2 * line : 0) + line + line / 2 + juce::jmax(selector.getHeight(), 300);
}

void StandaloneAudioSettings::resized()
{
    auto r = getLocalBounds();
    const int line = selector.getItemHeight();
    if (noDevice.isVisible())
        noDevice.setBounds(r.removeFromTop(2 * line).reduced(8, 2));
    const auto top = r.removeFromTop(line);
    // At width 500 the button starts at 175 and is 300 wide.
    muteInput.setBounds(
        top.withTrimmedLeft(top.proportionOfWidth(0.35f)).withWidth(top.proportionOfWidth(0.6f)));
    r.removeFromTop(line / 2);
    selector.setBounds(r);
}

void StandaloneAudioSettings::childBoundsChanged(Component* child)
{
    // The selector can change its own height as its contents change; the panel then follows.
    if (child == &selector)
        setSize(getWidth(), recommendedHeight());
}

void StandaloneAudioSettings::changeListenerCallback(juce::ChangeBroadcaster*)
{
    showWhetherADeviceIsOpen();
}

void StandaloneAudioSettings::showWhetherADeviceIsOpen()
{
    const bool none = holder.deviceManager.getCurrentAudioDevice() == nullptr;
    if (noDevice.isVisible() == none)
        return;
    // Comes before setSize, since recommendedHeight reads the banner's visibility.
    noDevice.setVisible(none);
    setSize(getWidth() > 0 ? getWidth() : 500, recommendedHeight());
    // setSize lays out only when the size really changes, so the banner's place is set here in
    // either case.
    resized();
}

} // namespace lowmancer
