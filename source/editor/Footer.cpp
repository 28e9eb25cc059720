#include "editor/Footer.h"

#include "editor/ParameterHandle.h"
#include "model/ProductInfo.h"
#include "state/DiagnosticLog.h"
#include "state/PresetLibrary.h"
#include "state/WindowSettings.h"
#include "toolkit/Assets.h"

namespace lowmancer
{

namespace
{
namespace P = presets;

const juce::Colour presetBlue{0xff1c91ab};

// Nearest integer, halves to even, of a proportion of a size.
int r(double proportion, int size)
{
    return static_cast<int>(std::nearbyint(proportion * static_cast<double>(size)));
}

juce::Rectangle<int> placed(const Footer::Proportions& p, int w, int h)
{
    return {r(p.x, w), r(p.y, h), r(p.w, w), r(p.h, h)};
}
} // namespace

Footer::Footer(juce::AudioProcessorValueTreeState& state, CurrentPreset& currentPreset)
    : parameters(state)
    , preset(currentPreset)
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
    const auto name = placed(nameBox, w, h);
    presetNameLabel->setBounds(name);
    presetMenuButton->setBounds(name);
    prevButton->setBounds(name.getX() - arrowGap - arrowWidth, name.getY(), arrowWidth, name.getHeight());
    nextButton->setBounds(name.getRight() + arrowGap, name.getY(), arrowWidth, name.getHeight());
    const int iconY = name.getBottom() + iconButtonGap;
    const int iconHeight = r(iconButtonHeight, name.getHeight());
    saveButton->setBounds(name.getRight() - iconButtonWidth, iconY, iconButtonWidth, iconHeight);
    configButton->setBounds(name.getX(), iconY, iconButtonWidth, iconHeight);
    randomButton->setBounds(placed(randomBox, w, h).withX(name.getRight() + randomGap));
}

void Footer::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll(juce::Colour(0xff191919));

    g.setColour(presetBlue);
    g.fillRoundedRectangle(placed(presetBox, w, h).toFloat(), presetBoxRadius);

    // A shade falling from the panels above.
    const auto centreX = static_cast<float>(r(0.5, w));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff272727), centreX, 0.0f, juce::Colour(0x00272727),
                                           centreX, static_cast<float>(shadeHeight), false));
    g.fillRect(0, 0, w, shadeHeight);

    const auto maker = placed(makerWordmarkBox, w, h);
    if (makerWordmark != nullptr)
        makerWordmark->drawWithin(g, maker.withX(maker.getX() - maker.getWidth()).toFloat(),
                                  juce::RectanglePlacement::centred, 1.0f);
    if (productWordmark != nullptr)
        productWordmark->drawWithin(g, placed(productWordmarkBox, w, h).toFloat(),
                                    juce::RectanglePlacement::centred, 1.0f);
}

void Footer::buttonClicked(juce::Button* button)
{
    if (button == presetMenuButton.get())
        showPresetMenu();
    else if (button == prevButton.get())
        P::stepPreset(parameters, preset, P::Direction::previous);
    else if (button == nextButton.get())
        P::stepPreset(parameters, preset, P::Direction::next);
    else if (button == saveButton.get())
        showSavePresetDialog();
    else if (button == configButton.get())
        showConfigMenu();
    else if (button == randomButton.get())
        randomiseParameters();
}

void Footer::refreshPresetName()
{
    const auto name = preset.getName();
    if (presetNameLabel->getText() != name)
        presetNameLabel->setText(name, juce::dontSendNotification);
}

// ---------------------------------------------------------------------------------------------
// Preset menu

juce::PopupMenu Footer::buildPresetMenu(const juce::StringArray& names) const
{
    juce::PopupMenu menu;
    const auto current = preset.getName();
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
        P::loadPresetAt(parameters, preset, names, result - 1);
}

// ---------------------------------------------------------------------------------------------
// Saving

void Footer::showSavePresetDialog()
{
    juce::WeakReference<Footer> self(this);
    const auto onClosed = [self](const juce::File& chosen)
    {
        if (self != nullptr && chosen != juce::File())
            self->handleSaveDialogResult(chosen);
    };

    // The system's dialog where there is one; the framework's own, at the window's scale, otherwise.
    if (juce::FileChooser::isPlatformDialogAvailable())
    {
        chooser = std::make_unique<juce::FileChooser>("Save Preset", P::getPresetsDirectory(),
                                                      P::fileWildcard, true);
        chooser->launchAsync(juce::FileBrowserComponent::saveMode |
                                 juce::FileBrowserComponent::canSelectFiles |
                                 juce::FileBrowserComponent::warnAboutOverwriting,
                             [onClosed](const juce::FileChooser& fc) { onClosed(fc.getResult()); });
        return;
    }
    saveDialog.reset();
    saveDialog = std::make_unique<SavePresetDialog>(
        "Save Preset", P::getPresetsDirectory(), P::fileWildcard,
        juce::Component::getApproximateScaleFactorForComponent(this), onClosed);
}

void Footer::handleSaveDialogResult(const juce::File& chosen)
{
    const auto result = P::saveAsPreset(parameters, preset, chosen);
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

juce::PopupMenu Footer::buildConfigMenu(int currentWindowSize)
{
    juce::PopupMenu menu;
    menu.addItem(initialiseParameters, "INITIALIZE PARAMETERS");
    menu.addItem(saveCurrentStateAsDefault, "SAVE CURRENT STATE AS DEFAULT");
    menu.addItem(openPresetsDirectory, "OPEN PRESETS DIRECTORY");
    menu.addItem(goToCrashLog, "GO TO CRASH LOG");
    menu.addItem(versionLine, (product::name + " " + product::versionLabel).toUpperCase(), false);

    juce::PopupMenu sizes;
    for (const int percent : windowsettings::windowSizes)
        sizes.addItem(windowSizeItems + percent, juce::String(percent) + "%", true,
                      percent == currentWindowSize);
    menu.addSubMenu("WINDOW SIZE", sizes);
    return menu;
}

void Footer::showConfigMenu()
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(configButton.get())
                             .withMinimumWidth(40)
                             .withItemThatMustBeVisible(1);
    juce::WeakReference<Footer> self(this);
    buildConfigMenu(windowSize)
        .showMenuAsync(options,
                       [self](int result)
                       {
                           if (self != nullptr)
                               self->handleConfigMenuResult(result);
                       });
}

void Footer::handleConfigMenuResult(int result)
{
    if (windowsettings::isWindowSize(result - windowSizeItems))
    {
        if (onWindowSizeChosen)
            onWindowSizeChosen(result - windowSizeItems);
        return;
    }
    switch (result)
    {
    case initialiseParameters:
        for (auto* parameter : parameters.processor.getParameters())
            writeParameter(*parameter, parameter->getDefaultValue());
        break;
    case saveCurrentStateAsDefault:
        P::saveUserDefault(parameters);
        break;
    case openPresetsDirectory:
        P::getPresetsDirectory().revealToUser();
        break;
    case goToCrashLog:
        diagnostics::openDiagnosticLog();
        break;
    default:
        break;
    }
}

void Footer::randomiseParameters()
{
    for (const auto& info : parameterTable())
    {
        if (info.random == RandomDraw::kept)
            continue;
        const float v = random.nextFloat();
        const float value = info.random == RandomDraw::onOrOff ? (v > 0.5f ? 1.0f : 0.0f) : v;
        writeParameter(*parameters.getParameter(info.id), value);
    }
}

} // namespace lowmancer
