/*
 * Replaces the framework's options menu and puts a tempo field and a tap button in the title bar.
 * Typed text and taps both end in setTempo, which goes through showTempo: the processor holds the
 * tempo, the label mirrors it, and the settings, where there are any, remember it. resized and
 * moved both finish in keepOnScreen, whose own setBounds leads back into them. Menu choices are
 * handled after showOptionsMenu has returned.
 */
#include "plugin/StandaloneWindow.h"

#include "plugin/LowmancerAudioProcessor.h"
#include "plugin/StandaloneAudioSettings.h"

namespace lowmancer
{

namespace
{
// Read in the constructor and written in setTempo: under another name, a tempo stored earlier
// would no longer be found.
constexpr const char* tempoSetting = "lowmancerTempo";
}

// The false passed to the base leaves the settings with the caller, who must keep them alive as
// long as the window.
StandaloneWindow::StandaloneWindow(const juce::String& title, juce::PropertySet* settings)
    : StandaloneFilterWindow(
          title,
          juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
          settings, false)
{
    // The framework's Options button calls its own menu, which cannot be changed: ours takes its
    // place, with the same items.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child);
            button != nullptr && button != &options && button->getButtonText() == "Options")
            button->setVisible(false);
    // The muted-input notice's "Settings..." opens the framework's own settings too: ours instead.
    if (auto* content = getContentComponent())
    {
        // A std::function, because the lambda calls itself by name to reach buttons at any depth.
        // It captures by reference and runs only inside this block.
        std::function<void(Component&)> replaceSettingsButton = [&](Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* button = dynamic_cast<juce::TextButton*>(child);
                    button != nullptr && button->getButtonText() == "Settings...")
                {
                    // The content would otherwise still hear the click and open its own settings
                    // beside ours.
                    if (auto* listener = dynamic_cast<juce::Button::Listener*>(content))
                        button->removeListener(listener);
                    button->onClick = [this] { StandaloneAudioSettings::show(*pluginHolder, processor()); };
                }
                replaceSettingsButton(*child);
            }
        };
        replaceSettingsButton(*content);
    }
    // The title bar's controls leave the keyboard with the plug-in's window.
    for (auto* c : std::initializer_list<Component*>{&options, &tap, &tempo})
        c->setWantsKeyboardFocus(false);
    options.setTriggeredOnMouseDown(true);
    options.onClick = [this] { showOptionsMenu(); };
    Component::addAndMakeVisible(options);

    // One click or two starts editing; the last false means that losing the focus keeps what was
    // typed.
    tempo.setEditable(true, true, false);
    tempo.setJustificationType(juce::Justification::centred);
    tempo.setColour(juce::Label::outlineColourId, juce::Colours::grey);
    tempo.setTooltip("The tempo synced LFOs follow: type one, or tap it with TAP.");
    // Text that is no number puts the processor's tempo back in the label; "97,5" becomes "97.5
    // BPM".
    tempo.onTextChange = [this]
    {
        if (const auto bpm = parseTempo(tempo.getText()))
            setTempo(*bpm);
        else
            setTempo(processor().getOwnTempo());
    };
    Component::addAndMakeVisible(tempo);
    // Fires on the press, so the time a button is held does not enter the measured beat.
    tap.setTriggeredOnMouseDown(true);
    tap.setTooltip("Tap the beat here to set the tempo.");
    tap.onClick = [this]
    {
        // tap() takes seconds. The first tap gives no tempo and changes nothing; taps at 10.0,
        // 10.5 and 11.0 give 60 * 2 / 1.0 = 120.
        if (const auto bpm = tapped.tap(juce::Time::getMillisecondCounterHiRes() / 1000.0))
            setTempo(*bpm);
    };
    Component::addAndMakeVisible(tap);

    const double remembered = settings != nullptr
                                  ? settings->getDoubleValue(tempoSetting, processor().getOwnTempo())
                                  : processor().getOwnTempo();
    // Shown, not stored again: the settings file is written only for what the user changes.
    showTempo(remembered);
    // A resize during the base's constructor reaches only the base's version, so the controls have
    // no bounds until this call.
    resized();
}

StandaloneWindow::~StandaloneWindow() = default;

LowmancerAudioProcessor& StandaloneWindow::processor() const
{
    // The cast is unchecked: the window must hold a LowmancerAudioProcessor.
    return *static_cast<LowmancerAudioProcessor*>(getAudioProcessor());
}

void StandaloneWindow::resized()
{
    StandaloneFilterWindow::resized();
    const int h = getTitleBarHeight();
    options.setBounds(8, 6, 60, h - 8);
    tempo.setBounds(74, 5, 78, h - 6);
    tap.setBounds(156, 6, 40, h - 8);
    keepOnScreen();
}

void StandaloneWindow::moved()
{
    StandaloneFilterWindow::moved();
    keepOnScreen();
}

void StandaloneWindow::keepOnScreen()
{
    // setBounds below calls resized or moved, which come back here: the flag ends that recursion.
    if (placing || !isOnDesktop())
        return;
    // Within the display the window is mostly on; its top-left corner first where it is larger.
    const auto area = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getBounds())->userArea;
    const auto bounds = getBounds();
    // On an area from 0 to 1920, a window 800 wide at 1500 moves to 1120. One 2000 wide would get
    // an upper limit of -80; jmax raises it to 0, so its left edge stays visible.
    const auto placed = bounds.withPosition(
        juce::jlimit(area.getX(), juce::jmax(area.getX(), area.getRight() - bounds.getWidth()),
                     bounds.getX()),
        juce::jlimit(area.getY(), juce::jmax(area.getY(), area.getBottom() - bounds.getHeight()),
                     bounds.getY()));
    if (placed == bounds)
        return;
    const juce::ScopedValueSetter<bool> inside(placing, true);
    setBounds(placed);
}

// Rounds first, 127.96 to 128.0, then shows what the processor answers. The label sends no
// notification, or onTextChange would call setTempo again.
void StandaloneWindow::showTempo(double bpm)
{
    // To a tenth, as shown.
    processor().setOwnTempo(std::round(bpm * 10.0) / 10.0);
    tempo.setText(tempoText(processor().getOwnTempo()), juce::dontSendNotification);
}

void StandaloneWindow::setTempo(double bpm)
{
    showTempo(bpm);
    if (auto* settings = pluginHolder->settings.get())
        settings->setValue(tempoSetting, processor().getOwnTempo());
}

void StandaloneWindow::showOptionsMenu()
{
    juce::PopupMenu m;
    m.addItem(1, TRANS("Audio/MIDI Settings..."));
    m.addSeparator();
    m.addItem(2, TRANS("Save current state..."));
    m.addItem(3, TRANS("Load a saved state..."));
    m.addSeparator();
    m.addItem(4, TRANS("Reset to default state"));
    // The window may be closed while the menu is open; the pointer is then null and the choice is
    // dropped.
    Component::SafePointer<StandaloneWindow> self(this);
    m.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&options),
                    [self](int result)
                    {
                        if (self == nullptr)
                            return;
                        auto& holder = *self->pluginHolder;
                        switch (result)
                        {
                        case 1:
                            StandaloneAudioSettings::show(holder, self->processor());
                            break;
                        case 2:
                            holder.askUserToSaveState();
                            break;
                        case 3:
                            holder.askUserToLoadState();
                            break;
                        case 4:
                            self->resetToDefaultState();
                            break;
                        default:
                            break;
                        }
                    });
}

void StandaloneWindow::resetToDefaultState()
{
    // What a new instance starts with, as one step the window's undo takes back.
    auto& p = processor();
    {
        // The inner scope ends the action as soon as the processor has started anew.
        const EditHistory::ScopedAction action(p.getEditHistory(), "RESET");
        p.startAsNew();
    }
    // The framework's holder keeps the plug-in's state under this key. The remembered tempo has
    // its own key and stays.
    if (auto* settings = pluginHolder->settings.get())
        settings->removeValue("filterState");
}

} // namespace lowmancer
