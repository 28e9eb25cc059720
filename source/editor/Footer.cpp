#include "editor/Footer.h"

#include "core/LowmancerAudioProcessor.h"
#include "core/ProductInfo.h"
#include "editor/ParameterHandle.h"
#include "state/DiagnosticLog.h"
#include "state/PresetLibrary.h"
#include "toolkit/Assets.h"

namespace
{
namespace P = lowmancer::presets;

const juce::Colour presetBlue{0xff1c91ab};

// Nearest integer, halves to even, of a proportion of the footer's size.
int r(double proportion, int size)
{
    return static_cast<int>(std::nearbyint(proportion * static_cast<double>(size)));
}

// The parameters the random button sets, in this order; switches are drawn as 0 or 1.
struct RandomDraw
{
    const char* id;
    bool isSwitch;
};

const RandomDraw randomDraws[] = {
    {"Cutoff", false},
    {"Cutoff_Mod_Depth", false},
    {"Cutoff_Mod_Source", false},
    {"Resonance", false},
    {"Resonance_Mod_Depth", false},
    {"Resonance_Mod_Source", false},
    {"Distortion_Routing", true},
    {"Filter_Type", false},
    {"Rate", false},
    {"Rate_Mod_Depth", false},
    {"Rate_Mod_Source", false},
    {"Bits", false},
    {"Bits_Mod_Depth", false},
    {"Bits_Mod_Source", false},
    {"LoFi_Routing", false},
    {"LFO_1_Rate", false},
    {"LFO_1_Synced_Rate", false},
    {"LFO_1_Sync", true},
    {"LFO_1_Wave", false},
    {"LFO_2_Rate", false},
    {"LFO_2_Synced_Rate", false},
    {"LFO_2_Sync", true},
    {"LFO_2_Wave", false},
    {"LFOs_Mix", false},
};
} // namespace

Footer::Footer(LowmancerAudioProcessor& p)
    : processor(&p)
    , isAbletonHost(juce::PluginHostType().isAbletonLive())
    , random(1)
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
    random.setSeedRandomly();

    presetNameLabel->setFont(juce::Font(16.0f, juce::Font::plain));
    presetNameLabel->setJustificationType(juce::Justification::centred);
    presetNameLabel->setEditable(false, false, false);
    presetMenuButton->setAlpha(0.0f);

    prevButton->setImages(prevIcon.get(), nullptr, prevDownIcon.get());
    nextButton->setImages(nextIcon.get(), nullptr, nextDownIcon.get());
    saveButton->setImages(saveIcon.get());
    configButton->setImages(configIcon.get());
    randomButton->setImages(randomIcon.get(), nullptr, randomDownIcon.get());

    for (auto* c : std::initializer_list<juce::Component*>{
             presetNameLabel.get(), presetMenuButton.get(), prevButton.get(), nextButton.get(),
             saveButton.get(), configButton.get(), randomButton.get()})
        addAndMakeVisible(c);
    for (auto* b :
         std::initializer_list<juce::Button*>{presetMenuButton.get(), prevButton.get(), nextButton.get(),
                                              saveButton.get(), configButton.get(), randomButton.get()})
        b->addListener(this);

    setSize(640, 115);
}

Footer::~Footer()
{
    for (auto* b :
         std::initializer_list<juce::Button*>{presetMenuButton.get(), prevButton.get(), nextButton.get(),
                                              saveButton.get(), configButton.get(), randomButton.get()})
        b->removeListener(this);
}

void Footer::resized()
{
    const int w = getWidth(), h = getHeight();
    const int x0 = r(0.35, w), y0 = r(0.1996, h), w0 = r(0.3, w), h0 = r(0.296, h);
    presetNameLabel->setBounds(x0, y0, w0, h0);
    presetMenuButton->setBounds(x0, y0, w0, h0);
    prevButton->setBounds(x0 - 25, y0, 20, h0);
    nextButton->setBounds(x0 + w0 + 5, y0, 20, h0);
    saveButton->setBounds(x0 + w0 - 40, y0 + h0 + 5, 40, r(0.794, h0));
    configButton->setBounds(x0, y0 + h0 + 5, 40, r(0.794, h0));
    randomButton->setBounds(x0 + w0 + 45, r(0.2517, h), r(0.0797, w), r(0.5044, h));
}

void Footer::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll(juce::Colour(0xff191919));

    g.setColour(presetBlue);
    g.fillRoundedRectangle(juce::Rectangle<int>(r(0.35, w), r(0.2, h), r(0.3, w), r(0.3, h)).toFloat(),
                           10.0f);

    const auto centreX = static_cast<float>(r(0.5, w));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff272727), centreX, 0.0f, juce::Colour(0x00272727),
                                           centreX, 10.0f, false));
    g.fillRect(0, 0, w, 10);

    if (makerWordmark != nullptr)
        makerWordmark->drawWithin(
            g, juce::Rectangle<int>(r(0.98, w) - r(0.15, w), r(0.3, h), r(0.15, w), r(0.4, h)).toFloat(),
            juce::RectanglePlacement::centred, 1.0f);
    if (productWordmark != nullptr)
        productWordmark->drawWithin(
            g, juce::Rectangle<int>(r(0.02, w), r(0.2, h), r(0.24, w), r(0.6, h)).toFloat(),
            juce::RectanglePlacement::centred, 1.0f);
}

void Footer::buttonClicked(juce::Button* button)
{
    auto& parameters = processor->getParameterState();
    if (button == presetMenuButton.get())
        showPresetMenu();
    else if (button == prevButton.get())
        P::stepPreset(parameters, processor->getCurrentPreset(), P::Direction::previous);
    else if (button == nextButton.get())
        P::stepPreset(parameters, processor->getCurrentPreset(), P::Direction::next);
    else if (button == saveButton.get())
        showSavePresetDialog();
    else if (button == configButton.get())
        showConfigMenu();
    else if (button == randomButton.get())
        randomiseParameters();
}

void Footer::refreshPresetName()
{
    const auto name = processor->getCurrentPreset().getName();
    if (presetNameLabel->getText() != name)
        presetNameLabel->setText(name, juce::dontSendNotification);
}

// ---------------------------------------------------------------------------------------------
// Preset menu

juce::PopupMenu Footer::buildPresetMenu(const juce::StringArray& names) const
{
    juce::PopupMenu menu;
    const auto current = processor->getCurrentPreset().getName();
    for (int i = 0; i < names.size(); ++i)
    {
        if (names[i] == current)
            menu.addColouredItem(i + 1, names[i], presetBlue, true, false);
        else
            menu.addItem(i + 1, names[i], true, false);
    }
    return menu;
}

void Footer::showPresetMenu()
{
    const auto names = P::listPresetNames();
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(presetMenuButton.get())
                             .withMinimumWidth(40)
                             .withMaximumNumColumns(4)
                             .withItemThatMustBeVisible(1);
    juce::WeakReference<Footer> self(this);
    buildPresetMenu(names).showMenuAsync(options,
                                         [self, names](int result)
                                         {
                                             if (self != nullptr)
                                                 self->handlePresetMenuResult(names, result);
                                         });
}

void Footer::handlePresetMenuResult(const juce::StringArray& names, int result)
{
    if (result > 0)
        P::loadPresetAt(processor->getParameterState(), processor->getCurrentPreset(), names, result - 1);
}

// ---------------------------------------------------------------------------------------------
// Saving

void Footer::showSavePresetDialog()
{
    // The native dialog where the system has one; the framework's own otherwise.
    chooser =
        std::make_unique<juce::FileChooser>("Save Preset", P::getPresetsDirectory(), P::fileWildcard, true);
    juce::WeakReference<Footer> self(this);
    chooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting,
                         [self](const juce::FileChooser& fc)
                         {
                             if (self == nullptr)
                                 return;
                             const auto chosen = fc.getResult();
                             if (chosen != juce::File())
                                 self->handleSaveDialogResult(chosen);
                         });
}

void Footer::handleSaveDialogResult(const juce::File& chosen)
{
    const auto result =
        P::saveAsPreset(processor->getParameterState(), processor->getCurrentPreset(), chosen);
    if (result.wasOk())
    {
        lastSaveError.clear();
        return;
    }
    // The previous preset stays current; say why nothing was saved.
    lastSaveError = result.getErrorMessage();
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Save Preset",
                                           lastSaveError + "\n" + chosen.getFullPathName(), "OK", this);
}

// ---------------------------------------------------------------------------------------------
// Configuration

juce::PopupMenu Footer::buildConfigMenu()
{
    juce::PopupMenu menu;
    menu.addItem(initialiseParameters, "INITIALIZE PARAMETERS");
    menu.addItem(saveCurrentStateAsDefault, "SAVE CURRENT STATE AS DEFAULT");
    menu.addItem(openPresetsDirectory, "OPEN PRESETS DIRECTORY");
    menu.addItem(goToCrashLog, "GO TO CRASH LOG");
    menu.addItem(versionLine,
                 (lowmancer::product::name + " " + lowmancer::product::versionLabel).toUpperCase(), false);
    return menu;
}

void Footer::showConfigMenu()
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(configButton.get())
                             .withMinimumWidth(40)
                             .withItemThatMustBeVisible(1);
    juce::WeakReference<Footer> self(this);
    buildConfigMenu().showMenuAsync(options,
                                    [self](int result)
                                    {
                                        if (self != nullptr)
                                            self->handleConfigMenuResult(result);
                                    });
}

void Footer::handleConfigMenuResult(int result)
{
    switch (result)
    {
    case initialiseParameters:
    {
        const bool ableton = juce::PluginHostType().isAbletonLive();
        const auto& parameters = processor->getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            pushParameterValue(i, parameters[i]->getDefaultValue(), ableton);
        break;
    }
    case saveCurrentStateAsDefault:
        P::saveUserDefault(processor->getParameterState());
        break;
    case openPresetsDirectory:
        P::getPresetsDirectory().revealToUser();
        break;
    case goToCrashLog:
        lowmancer::diagnostics::openDiagnosticLog();
        break;
    default:
        break;
    }
}

void Footer::pushParameterValue(int index, float value, bool ableton) const
{
    writeParameter(*processor->getParameters()[index], value, ableton);
}

void Footer::randomiseParameters()
{
    auto& state = processor->getParameterState();
    for (const auto& draw : randomDraws)
    {
        const float v = random.nextFloat();
        const float value = draw.isSwitch ? (v > 0.5f ? 1.0f : 0.0f) : v;
        if (auto* parameter = state.getParameter(draw.id))
            pushParameterValue(parameter->getParameterIndex(), value, isAbletonHost);
    }
}
