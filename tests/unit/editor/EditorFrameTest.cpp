/*
 * Holds the editor window to its design at 640 by 400: positions, stacking order, looks, colours,
 * drawn pixels and the cables between jacks. The tests reach controls through the editor's content
 * and its sections, then compare the live components, the parameters or a rendered image with
 * fixed numbers. Window coordinates double as pixel coordinates in the image, so the numbers of
 * the layout table and those of the pixel checks belong together and change together. Parameter
 * changes come before the render or the message pump whose result they are meant to influence.
 */
#include "EditorFixture.h"

#include "state/ParameterSet.h"

using R = juce::Rectangle<int>;

namespace
{
// How red/green/blue a pixel is above its darkest channel: cables and accents have colour,
// the panels are grey.
bool isGrey(juce::Colour c)
{
    // Neighbouring channels are compared with a tolerance of 5, so (20, 25, 30) still passes
    // although red and blue are 10 apart. A coloured pixel such as (28, 145, 171) fails on the
    // first difference, 117.
    return std::abs(int(c.getRed()) - int(c.getGreen())) < 6 &&
           std::abs(int(c.getGreen()) - int(c.getBlue())) < 6;
}
} // namespace

TEST_F(EditorTest, EveryChildHasTheBoundsOfTheLayout)
{
    // The table's numbers hold for this window size; if these two checks fail, expect the rows
    // below to fail with them.
    EXPECT_EQ(editor->getWidth(), 640);
    EXPECT_EQ(editor->getHeight(), 400);
    auto& f = editor->getContent().getFilterSection();
    auto& l = editor->getContent().getLoFiSection();
    auto& o = editor->getContent().getOutputSection();
    // The order is filter, lo-fi, output, LFO 1, LFO 2, LFO mix. On screen the mix panel, index 5,
    // stands between indices 3 and 4, so index order is not left-to-right order.
    const auto panels = editor->getContent().getModuleBackgrounds();

    const struct
    {
        const char* name;
        const juce::Component* component;
        // Measured from the window's corner, not from the parent's. The cutoff knob's (60, 39) is
        // (59, 38) inside the filter panel, whose corner is at (1, 1). Moving a panel therefore
        // shifts the rows of its controls too.
        R bounds;
    } table[] = {
        {"Filter panel", panels[0], {1, 1, 318, 218}},
        {"cutoff knob", f.cutoffUnit.knob.get(), {60, 39, 40, 40}},
        {"cutoff name", &f.cutoffUnit.nameLabel, {1, 79, 159, 14}},
        {"cutoff depth", f.cutoffUnit.depthSlider.get(), {14, 101, 80, 12}},
        {"cutoff jack", &f.cutoffUnit.inputJack, {113, 99, 16, 16}},
        {"resonance knob", f.resonanceUnit.knob.get(), {219, 39, 40, 40}},
        {"resonance name", &f.resonanceUnit.nameLabel, {160, 79, 159, 14}},
        {"resonance depth", f.resonanceUnit.depthSlider.get(), {173, 101, 80, 12}},
        {"resonance jack", &f.resonanceUnit.inputJack, {272, 99, 16, 16}},
        {"drive knob", f.driveUnit.knob.get(), {60, 144, 40, 40}},
        {"drive name", &f.driveUnit.nameLabel, {1, 184, 159, 14}},
        {"filter type selector", &editor->getContent().getFilterTypeSelector(), {199, 151, 80, 40}},
        {"distortion routing selector",
         &editor->getContent().getDistortionRoutingSelector(),
         {140, 163, 38, 16}},
        {"LoFi panel", panels[1], {321, 1, 158, 218}},
        {"rate knob", l.rateUnit.knob.get(), {380, 39, 40, 40}},
        {"rate name", &l.rateUnit.nameLabel, {321, 79, 158, 14}},
        {"rate depth", l.rateUnit.depthSlider.get(), {333, 101, 80, 12}},
        {"rate jack", &l.rateUnit.inputJack, {431, 99, 16, 16}},
        {"lo-fi routing selector", &l.routingSelector, {441, 33, 32, 32}},
        {"bits knob", l.bitsUnit.knob.get(), {380, 135, 40, 40}},
        {"bits name", &l.bitsUnit.nameLabel, {321, 175, 158, 14}},
        {"bits depth", l.bitsUnit.depthSlider.get(), {333, 197, 80, 12}},
        {"bits jack", &l.bitsUnit.inputJack, {431, 195, 16, 16}},
        {"Output panel", panels[2], {481, 1, 158, 218}},
        {"amplitude knob", o.amplitudeUnit.knob.get(), {540, 48, 40, 40}},
        {"amplitude name", &o.amplitudeUnit.nameLabel, {481, 88, 158, 14}},
        {"dry/wet knob", o.dryWetUnit.knob.get(), {540, 135, 40, 40}},
        {"dry/wet name", &o.dryWetUnit.nameLabel, {481, 175, 158, 14}},
        {"dry/wet depth", o.dryWetUnit.depthSlider.get(), {493, 197, 80, 12}},
        {"dry/wet jack", &o.dryWetUnit.inputJack, {591, 195, 16, 16}},
        {"LFO 1 panel", panels[3], {1, 221, 211, 106}},
        {"output jack 1", &editor->getContent().getOutputJack(0), {189, 226, 16, 16}},
        {"LFO 1 sync icon", &editor->getContent().getLfoSection(0).syncIcon, {43, 257, 20, 20}},
        {"LFO 1 rate control", &editor->getContent().getLfoSection(0).rateControl, {129, 257, 60, 20}},
        {"LFO 1 waveform selector",
         &editor->getContent().getLfoSection(0).waveformSelector,
         {11, 297, 191, 20}},
        {"LFO MIX panel", panels[5], {214, 221, 211, 106}},
        {"output jack 3", &editor->getContent().getOutputJack(2), {402, 226, 16, 16}},
        {"LFO mix slider", editor->getContent().getLfoMix().slider.get(), {229, 277, 181, 20}},
        {"LFO 2 panel", panels[4], {427, 221, 212, 106}},
        {"output jack 2", &editor->getContent().getOutputJack(1), {616, 226, 16, 16}},
        {"LFO 2 sync icon", &editor->getContent().getLfoSection(1).syncIcon, {470, 257, 20, 20}},
        {"LFO 2 rate control", &editor->getContent().getLfoSection(1).rateControl, {556, 257, 60, 20}},
        {"LFO 2 waveform selector",
         &editor->getContent().getLfoSection(1).waveformSelector,
         {437, 297, 192, 20}},
        {"footer", &editor->getContent().getFooter(), {2, 332, 636, 66}},
    };
    for (const auto& row : table)
    {
        // In window coordinates, whichever panel the control belongs to.
        const auto bounds =
            editor->getLocalArea(row.component->getParentComponent(), row.component->getBounds());
        // EXPECT rather than ASSERT lets the loop go on, so one run reports every misplaced
        // control.
        EXPECT_EQ(bounds, row.bounds) << row.name << " is at " << bounds.toString();
        // A control is on screen only if its ancestors are visible as well, so the walk goes up to
        // the editor and leaves the editor itself out. Rows must name components inside the
        // editor, or the walk would run past the topmost parent to null.
        for (auto* c = row.component; c != editor.get(); c = c->getParentComponent())
            EXPECT_TRUE(c->isVisible()) << row.name;
    }
}

// Checks rules instead of fixed numbers, so it also covers controls that have no row in the table
// above, such as the footer's buttons.
TEST_F(EditorTest, ControlsLieInsideTheirPanelBelowTheHeaderWithoutOverlapping)
{
    const auto panels = editor->getContent().getModuleBackgrounds();
    std::vector<juce::Component*> parts(panels.begin(), panels.end());
    parts.push_back(&editor->getContent().getFooter());
    for (auto* part : parts)
    {
        // A child's bounds are relative to its parent, so the parent's local area, which starts at
        // (0, 0), can be compared with them without conversion.
        const auto area = part->getLocalBounds();
        std::vector<juce::Component*> controls;
        for (auto* child : part->getChildren())
        {
            EXPECT_TRUE(area.contains(child->getBounds())) << child->getBounds().toString();
            // Labels in panels are left out of the later checks because a title shares the header
            // with an output jack: in the LFO 1 panel the title covers x 8 to 203 and the jack
            // starts at (188, 5). The footer keeps its labels, so the preset name is tested
            // against its neighbours.
            if (dynamic_cast<juce::Label*>(child) == nullptr || part == &editor->getContent().getFooter())
                controls.push_back(child);
        }
        // The panels' controls stay below the header, except the LFO output jacks that sit in it.
        for (auto* control : controls)
            if (dynamic_cast<OutputPatchPoint*>(control) == nullptr &&
                part != &editor->getContent().getFooter())
                EXPECT_GE(control->getY(), ModuleBackground::headerHeight);
        // Starting j after i takes each pair once, with i the earlier child. The two exceptions
        // below rely on that order: the name label comes before its menu button and a knob before
        // its ring.
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j)
            {
                // The preset name and its invisible menu button share their place by design, and
                // so does a knob and the modulation ring drawn over it.
                if (controls[i] == &editor->getContent().getFooter().getPresetNameLabel() &&
                    controls[j] == &editor->getContent().getFooter().getPresetMenuButton())
                    continue;
                // Equal bounds are required, so a ring that has slipped off its knob falls through
                // to the overlap check and fails.
                if (dynamic_cast<ModulationRing*>(controls[j]) != nullptr &&
                    controls[i]->getBounds() == controls[j]->getBounds())
                    continue;
                // Rectangles that merely share an edge do not intersect, so controls may touch.
                EXPECT_FALSE(controls[i]->getBounds().intersects(controls[j]->getBounds()))
                    << controls[i]->getBounds().toString() << " and " << controls[j]->getBounds().toString();
            }
    }
}

// JUCE paints children in list order, later ones on top, so this order decides what covers what.
// Adding a control means adding it here at the position where it is constructed.
TEST_F(EditorTest, ChildrenAreStackedInConstructionOrder)
{
    const auto panels = editor->getContent().getModuleBackgrounds();
    std::vector<const juce::Component*> expected(panels.begin(), panels.end());
    expected.push_back(&editor->getContent().getFooter());
    // The value readout and the typing field lie over everything, hidden until used; the hover
    // hints' window over them.
    expected.push_back(&editor->getContent().getValueReadout());
    expected.push_back(&editor->getContent().getValueEntry());
    expected.push_back(&editor->getContent().getHintWindow());
    // ASSERT_EQ needs a function returning void and leaves just this lambda: a wrong child count
    // skips the comparison for that parent, and the test goes on with the next one.
    const auto expectChildren =
        [](const juce::Component& parent, const std::vector<const juce::Component*>& order)
    {
        const auto& children = parent.getChildren();
        ASSERT_EQ(children.size(), static_cast<int>(order.size()));
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(children[static_cast<int>(i)], order[i]) << "child " << i;
    };
    expectChildren(*editor, {&editor->getContent()});
    expectChildren(editor->getContent(), expected);

    auto& f = editor->getContent().getFilterSection();
    auto& l = editor->getContent().getLoFiSection();
    auto& o = editor->getContent().getOutputSection();
    // Flattens each unit into its five children. The ring comes last so that it is painted over
    // the knob. Two units give 10 entries, which with the title and the four extra controls make
    // 15 for the filter panel.
    const auto units = [](std::initializer_list<ModulatableKnob*> list)
    {
        std::vector<const juce::Component*> parts;
        for (auto* unit : list)
            parts.insert(parts.end(), {unit->knob.get(), unit->depthSlider.get(), &unit->inputJack,
                                       &unit->nameLabel, &unit->modulationRing});
        return parts;
    };

    // Each panel: its title, then its controls in construction order.
    auto filter = units({&f.cutoffUnit, &f.resonanceUnit});
    filter.insert(filter.begin(), &f.getTitle());
    // The drive has no depth slider, jack or ring here, so it adds just its knob and label instead
    // of going through the units helper.
    filter.insert(filter.end(), {f.driveUnit.knob.get(), &f.driveUnit.nameLabel,
                                 &editor->getContent().getFilterTypeSelector(),
                                 &editor->getContent().getDistortionRoutingSelector()});
    expectChildren(f, filter);

    auto loFi = units({&l.rateUnit, &l.bitsUnit});
    loFi.insert(loFi.begin(), &l.getTitle());
    loFi.push_back(&l.routingSelector);
    expectChildren(l, loFi);

    auto output = units({&o.dryWetUnit});
    output.insert(output.begin(), &o.getTitle());
    // The amplitude group follows dry/wet although it sits higher in the panel, at y 48 against
    // 135: construction order counts, not position.
    output.insert(output.end(), {o.amplitudeUnit.knob.get(), &o.amplitudeUnit.nameLabel});
    expectChildren(o, output);

    for (int n = 0; n < 2; ++n)
    {
        auto& s = editor->getContent().getLfoSection(n);
        expectChildren(s, {&s.getTitle(), &s.waveformSelector, &s.syncIcon, &s.rateControl, &s.outputJack});
    }
    auto& mix = editor->getContent().getLfoMix();
    expectChildren(mix, {&mix.getTitle(), mix.slider.get(), &mix.outputJack});

    // Sources are numbered one above the jack's index, which leaves 0 for a source without a jack.
    // Jack 2, in the LFO mix panel, is source 3.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(editor->getContent().getOutputJack(k).getSource(), static_cast<ModSource>(k + 1));
}

TEST_F(EditorTest, LooksAndShadows)
{
    EXPECT_EQ(&editor->getLookAndFeel(), &editor->getContent().getLook());
    // Windows outside the editor's component tree, such as alerts and popup menus, fall back to
    // the default look, so it has to be the same object as the editor's.
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->getContent().getLook());
    auto& o = editor->getContent().getOutputSection();
    // getLookAndFeel searches upwards from the component, so this address shows that something
    // below the editor overrides the common look. The amplitude knob further down has no such
    // override and ends at the editor's.
    EXPECT_EQ(&o.dryWetUnit.knob->getLookAndFeel(), &editor->getContent().getBipolarLook());
    EXPECT_EQ(&editor->getContent().getLfoMix().slider->getLookAndFeel(),
              &editor->getContent().getBipolarLook());
    EXPECT_EQ(&o.amplitudeUnit.knob->getLookAndFeel(), &editor->getContent().getLook());

    auto& f = editor->getContent().getFilterSection();
    auto& l = editor->getContent().getLoFiSection();
    // One effect object is shared by the seven knobs. JUCE keeps a plain pointer to it and does
    // not own it, so the shadow must outlive the knobs that use it.
    for (auto* knob :
         {f.cutoffUnit.knob.get(), f.resonanceUnit.knob.get(), f.driveUnit.knob.get(), l.rateUnit.knob.get(),
          l.bitsUnit.knob.get(), o.amplitudeUnit.knob.get(), o.dryWetUnit.knob.get()})
        EXPECT_EQ(knob->getComponentEffect(), &editor->getContent().getKnobShadow());
    for (auto* slider : {f.cutoffUnit.depthSlider.get(), o.dryWetUnit.depthSlider.get(),
                         editor->getContent().getLfoMix().slider.get()})
        EXPECT_EQ(slider->getComponentEffect(), nullptr);

    // Closing the window leaves no dangling default look behind.
    processor->editorBeingDeleted(editor.get());
    // The processor is told first because JUCE expects it to have dropped its pointer to the
    // active editor by the time the editor's destructor runs.
    editor.reset();
    // With the content gone there is no address left to compare with, so the type is asked for.
    // Once the default is cleared, JUCE supplies a look of its own, which is not a TslLook.
    EXPECT_EQ(dynamic_cast<tsl::TslLook*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST_F(EditorTest, KnobGroupsCarryTheirNamesColoursAndParameters)
{
    const auto& colours = moduleColours;
    auto& f = editor->getContent().getFilterSection();
    auto& l = editor->getContent().getLoFiSection();
    auto& o = editor->getContent().getOutputSection();
    const struct
    {
        const juce::Label& name;
        const char* text;
        juce::Colour colour;
        tsl::TslKnob& knob;
        // The parameter's ID, which differs from the text on screen: "CUT" belongs to "Cutoff" and
        // "DRY/WET" to "Dry_Wet_Mix".
        const char* id;
    } groups[] = {
        {f.cutoffUnit.nameLabel, "CUT", colours.filter, *f.cutoffUnit.knob, "Cutoff"},
        {f.resonanceUnit.nameLabel, "RES", colours.filter, *f.resonanceUnit.knob, "Resonance"},
        {f.driveUnit.nameLabel, "DRIVE", colours.filter, *f.driveUnit.knob, "Drive"},
        {l.rateUnit.nameLabel, "RATE", colours.loFi, *l.rateUnit.knob, "Rate"},
        {l.bitsUnit.nameLabel, "BITS", colours.loFi, *l.bitsUnit.knob, "Bits"},
        {o.dryWetUnit.nameLabel, "DRY/WET", colours.output, *o.dryWetUnit.knob, "Dry_Wet_Mix"},
        {o.amplitudeUnit.nameLabel, "AMP", colours.output, *o.amplitudeUnit.knob, "Amplitude"},
    };
    for (const auto& g : groups)
    {
        EXPECT_EQ(g.name.getText(), g.text);
        EXPECT_EQ(g.name.findColour(juce::Label::textColourId), g.colour) << g.text;
        EXPECT_FLOAT_EQ(g.name.getFont().getHeight(), 12.0f);
        EXPECT_EQ(g.knob.findColour(juce::Slider::rotarySliderFillColourId), g.colour) << g.text;
        EXPECT_EQ(g.knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ(g.knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        // Tab reaches it; a click leaves the keyboard where it is.
        EXPECT_TRUE(g.knob.getWantsKeyboardFocus());
        EXPECT_FALSE(g.knob.getMouseClickGrabsKeyboardFocus());
        // The attachment gives the knob the parameter's range and follows the parameter.
        const auto range = processor->getParameterState().getParameterRange(g.id);
        // The range is read from the parameter instead of being written out, so changing a
        // parameter's range does not break this test.
        EXPECT_EQ(g.knob.getMinimum(), range.start) << g.text;
        EXPECT_EQ(g.knob.getMaximum(), range.end) << g.text;
    }

    // Moving a knob writes its parameter only; the depth slider its depth.
    f.cutoffUnit.knob->setValue(2500.0, juce::sendNotificationSync);
    // The synchronous notification reaches the attachment before setValue returns, so the
    // parameter can be read without pumping messages.
    EXPECT_EQ(get("Cutoff"), 2500.0f);
    EXPECT_EQ(get("Cutoff_Mod_Depth"), 0.0f);
    f.cutoffUnit.depthSlider->setValue(0.4, juce::sendNotificationSync);
    // A tolerance is needed because 0.4 has no exact binary form and passes from double to float
    // on its way through the parameter.
    EXPECT_NEAR(get("Cutoff_Mod_Depth"), 0.4f, 1e-6f);
    EXPECT_EQ(f.cutoffUnit.depthSlider->getSliderStyle(), juce::Slider::LinearHorizontal);

    // Host automation moves the knob.
    set("Drive", 33.0f);
    // Gives an update that was posted to the message thread the chance to reach the slider before
    // it is read.
    testing_support::pumpMessages(30);
    EXPECT_NEAR(f.driveUnit.knob->getValue(), 33.0, 1e-4);
    // Double-clicking returns a knob to these values. The cutoff's 11000 is also what initialising
    // the parameters gives in FooterTest.
    EXPECT_EQ(f.driveUnit.knob->getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ(o.dryWetUnit.knob->getDoubleClickReturnValue(), 100.0);
    EXPECT_EQ(f.cutoffUnit.knob->getDoubleClickReturnValue(), 11000.0);
}

TEST_F(EditorTest, PanelsAreDrawnAsDesigned)
{
    const auto image = render();
    const auto& colours = moduleColours;
    // Titles, in upper case.
    const auto panels = editor->getContent().getModuleBackgrounds();
    // Same order as the panels array, so LFO MIX comes last; the accent table below uses these
    // indices as well.
    const char* titles[] = {"FILTER", "LOFI", "OUTPUT", "LFO 1", "LFO 2", "LFO MIX"};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(panels[i]->getTitle().getText(), titles[i]);
        // The title keeps 8 pixels free on both sides: the filter panel is 318 wide, which leaves
        // 302.
        EXPECT_EQ(panels[i]->getTitle().getBounds(), R(8, 4, panels[i]->getWidth() - 16, 20));
        EXPECT_FLOAT_EQ(panels[i]->getTitle().getFont().getHeight(), 14.0f);
    }

    const struct
    {
        int panel;
        juce::Colour accent;
    } accents[] = {{0, colours.filter}, {1, colours.loFi}, {2, colours.output},
                   {3, colours.lfo},    {4, colours.lfo},  {5, colours.lfo}};
    for (const auto& a : accents)
    {
        const auto b = panels[a.panel]->getBounds();
        // Row 24 is the first one below the title, which takes up rows 4 to 23. In the filter
        // panel this reads pixel (309, 25).
        EXPECT_EQ(image.getPixelAt(b.getRight() - 10, b.getY() + 24), a.accent)
            << "accent line of " << titles[a.panel];
        EXPECT_EQ(image.getPixelAt(b.getX() + 1, b.getCentreY()), juce::Colour(0xff303030)) << "frame";
        EXPECT_EQ(image.getPixelAt(b.getX() + 3, b.getY() + 1), juce::Colour(0xff303030)) << "frame";
        const auto header = image.getPixelAt(b.getCentreX(), b.getY() + 10);
        // The band is a translucent grey over the panel's ground: alpha 0x26 is 38 of 255, so 25
        // rises by about 0.149 times 164 to roughly 49. The tolerance of 1 allows for rounding in
        // the blend.
        const auto expected = juce::Colour(0xff191919).overlaidWith(juce::Colour(0x26bdbdbd));
        EXPECT_NEAR(header.getRed(), expected.getRed(), 1) << "header band";
        EXPECT_TRUE(isGrey(header));
    }
    EXPECT_EQ(image.getPixelAt(150, 210), juce::Colour(0xff191919)) << "body of the filter panel";

    // The editor's black shows in the gaps: a pixel at the window's edge, two between panels.
    for (const auto p : {juce::Point<int>(0, 100), juce::Point<int>(319, 100), juce::Point<int>(320, 100),
                         juce::Point<int>(479, 50), juce::Point<int>(639, 50), juce::Point<int>(100, 219),
                         juce::Point<int>(100, 220), juce::Point<int>(212, 300), juce::Point<int>(426, 300)})
        EXPECT_EQ(image.getPixelAt(p.x, p.y), juce::Colour(0xff000000)) << p.toString();

    EXPECT_TRUE(isGrey(image.getPixelAt(150, 130))) << "no cable without a source";
    // For people to look at.
    juce::File(LOWMANCER_BINARY_DIR "/editor.png").deleteFile();
    // The old file is deleted beforehand because a FileOutputStream on an existing file starts
    // writing at its end, which would leave the old picture in front.
    juce::FileOutputStream out(juce::File(LOWMANCER_BINARY_DIR "/editor.png"));
    juce::PNGImageFormat().writeImageToStream(image, out);
}

TEST_F(EditorTest, CablesRunThroughTheirCurve)
{
    set("Cutoff_Mod_Source", 1.0f);
    set("Resonance_Mod_Source", 3.0f);
    const auto image = render();
    const auto cables = editor->getContent().cables();
    // Stops the test here if a cable is absent, since both entries are indexed below.
    ASSERT_EQ(cables.size(), 2u);
    EXPECT_EQ(cables[0].target, ModTarget::cutoff);
    // A cable runs between jack centres: output jack 1 is at (189, 226) and 16 wide, giving (197,
    // 234), and the cutoff jack at (113, 99) gives (121, 107). Moving a jack in the layout changes
    // these points too.
    EXPECT_EQ(cables[0].from, juce::Point<int>(197, 234));
    EXPECT_EQ(cables[0].to, juce::Point<int>(121, 107));
    EXPECT_EQ(cables[1].target, ModTarget::resonance);
    EXPECT_EQ(cables[1].from, juce::Point<int>(410, 234));
    EXPECT_EQ(cables[1].to, juce::Point<int>(280, 107));

    // Points on the quadratic curve, control point (197, 122), are drawn in the cable colour over
    // whatever lies below.
    for (const float t : {0.25f, 0.5f, 0.75f})
    {
        // Quadratic Bézier weights for start, control point and end. At t = 0.5 they are 0.25, 0.5
        // and 0.25, which gives (178, 146.25) and so pixel (178, 146).
        const float x = (1 - t) * (1 - t) * 197 + 2 * (1 - t) * t * 197 + t * t * 121;
        const float y = (1 - t) * (1 - t) * 234 + 2 * (1 - t) * t * 122 + t * t * 107;
        const auto pixel = image.getPixelAt(juce::roundToInt(x), juce::roundToInt(y));
        // Green must exceed red by more than 20, which the grey of a panel or header cannot do, so
        // the check holds whatever the cable crosses.
        EXPECT_GT(int(pixel.getGreen()) - int(pixel.getRed()), 20) << t << " " << pixel.toString();
    }

    // A source that names no jack draws no cable.
    processor->getParameterState().getParameter("Bits_Mod_Source")->setValueNotifyingHost(0.0f);
    EXPECT_EQ(editor->getContent().cables().size(), 2u);
}
