#include "EditorFixture.h"

using R = juce::Rectangle<int>;

namespace
{
// The window as the display shows it: drawn at the editor's whole scale, not stretched.
juce::Image renderWindow(LowmancerAudioProcessorEditor& editor)
{
    editor.timerCallback();
    return editor.createComponentSnapshot(editor.getLocalBounds(), true,
                                          juce::Component::getApproximateScaleFactorForComponent(&editor));
}

// Every descendant's bounds in the window's 640 x 400 coordinates.
void collectBounds(const juce::Component& window, const juce::Component& c, std::vector<R>& out)
{
    for (const auto* child : c.getChildren())
    {
        out.push_back(window.getLocalArea(&c, child->getBounds()));
        collectBounds(window, *child, out);
    }
}

// The rows, within `area`, holding a pixel far from the area's top-left colour: the height of what
// is written there.
int inkHeight(const juce::Image& image, R area)
{
    const auto background = image.getPixelAt(area.getX(), area.getY());
    int top = -1, bottom = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            if (std::abs(int(c.getBrightness() * 255) - int(background.getBrightness() * 255)) > 60)
            {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    return top < 0 ? 0 : bottom - top + 1;
}
} // namespace

TEST_F(EditorTest, EachSizeScalesTheWholeWindowAsOne)
{
    EXPECT_EQ(editor->getWindowSize(), 100);
    auto& content = editor->getContent();
    EXPECT_TRUE(content.getTransform().isIdentity()) << "100 % is the window as it always was";
    std::vector<R> at100;
    collectBounds(content, content, at100);

    const struct
    {
        int percent, width, height;
    } sizes[] = {{125, 800, 500}, {150, 960, 600}, {175, 1120, 700}, {200, 1280, 800}, {100, 640, 400}};
    for (const auto& size : sizes)
    {
        editor->setWindowSize(size.percent);
        EXPECT_EQ(editor->getWindowSize(), size.percent);
        const float factor = static_cast<float>(size.percent) / 100.0f;
        EXPECT_EQ(editor->getBoundsInParent(), R(0, 0, size.width, size.height)) << size.percent;

        // The layout is the 100 % layout, every child scaled by the same factor.
        std::vector<R> now;
        collectBounds(content, content, now);
        EXPECT_EQ(now, at100) << size.percent;
        auto& jack = content.getInputJack(0);
        EXPECT_EQ(editor->getLocalArea(&jack, jack.getLocalBounds().toFloat()),
                  juce::Rectangle<float>(113.0f * factor, 99.0f * factor, 16.0f * factor, 16.0f * factor))
            << size.percent;

        const auto image = renderWindow(*editor);
        EXPECT_EQ(image.getWidth(), size.width);
        EXPECT_EQ(image.getHeight(), size.height);
    }
}

TEST_F(EditorTest, TwoHundredPercentIsDrawnAtTheFinalSize)
{
    const auto small = renderWindow(*editor);
    editor->setWindowSize(200);
    const auto large = renderWindow(*editor);
    ASSERT_EQ(large.getWidth(), 1280);
    ASSERT_EQ(large.getHeight(), 800);

    // Flat areas (every pixel around a 100 % pixel alike) have the 100 % colour in all four pixels.
    int flat = 0, differing = 0;
    for (int y = 1; y < 399; ++y)
        for (int x = 1; x < 639; ++x)
        {
            const auto c = small.getPixelAt(x, y);
            bool uniform = true;
            for (int dy = -1; dy <= 1 && uniform; ++dy)
                for (int dx = -1; dx <= 1 && uniform; ++dx)
                    uniform = small.getPixelAt(x + dx, y + dy) == c;
            if (!uniform)
                continue;
            ++flat;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    differing += large.getPixelAt(2 * x + dx, 2 * y + dy) == c ? 0 : 1;
        }
    EXPECT_GT(flat, 150000) << "panel bodies, frames, gaps, accent lines";
    EXPECT_EQ(differing, 0);

    // Sharp edges: below the Filter panel the frame turns to the black gap from one row to the next.
    const auto frame = small.getPixelAt(150, 218);
    ASSERT_EQ(small.getPixelAt(150, 219), juce::Colour(0xff000000));
    EXPECT_EQ(large.getPixelAt(300, 437), frame);
    EXPECT_EQ(large.getPixelAt(300, 438), juce::Colour(0xff000000));
    EXPECT_EQ(large.getPixelAt(300, 441), juce::Colour(0xff000000));
    EXPECT_EQ(large.getPixelAt(300, 442), small.getPixelAt(150, 221));
    // The accent line under a header stays a crisp line twice as thick.
    EXPECT_EQ(large.getPixelAt(200, 2 * 25), small.getPixelAt(100, 25));

    // Text is written at twice the size (the preset name and a panel title).
    auto& label = editor->getContent().getFooter().getPresetNameLabel();
    const auto nameArea = editor->getContent().getLocalArea(&label, label.getLocalBounds());
    auto& title = editor->getContent().getFilterSection().getTitle();
    const auto titleArea = editor->getContent().getLocalArea(&title, title.getLocalBounds());
    for (const auto area : {nameArea, titleArea})
    {
        const int h100 = inkHeight(small, area);
        const int h200 = inkHeight(large, area * 2);
        EXPECT_GE(h100, 9) << area.toString();
        EXPECT_NEAR(h200, 2 * h100, 1) << area.toString();
    }

    juce::File(LOWMANCER_BINARY_DIR "/editor-200.png").deleteFile();
    juce::FileOutputStream out(juce::File(LOWMANCER_BINARY_DIR "/editor-200.png"));
    juce::PNGImageFormat().writeImageToStream(large, out);
}

TEST_F(EditorTest, TheChosenSizeIsTheUsersNotTheProjects)
{
    juce::MemoryBlock stateBefore;
    processor->getStateInformation(stateBefore);

    // Chosen from the configuration menu.
    editor->getContent().getFooter().getCommands().handleConfigMenuResult(FooterCommands::windowSizeItems +
                                                                          175);
    EXPECT_EQ(editor->getWindowSize(), 175);
    EXPECT_FLOAT_EQ(juce::Component::getApproximateScaleFactorForComponent(&editor->getContent().getFooter()),
                    1.75f);

    juce::MemoryBlock stateAfter;
    processor->getStateInformation(stateAfter);
    EXPECT_EQ(stateAfter, stateBefore) << "host state does not carry the window size";

    // Every new window, of any instance, opens at the size last chosen.
    LowmancerAudioProcessor other;
    std::unique_ptr<juce::AudioProcessorEditor> second(other.createEditorIfNeeded());
    auto* window = dynamic_cast<LowmancerAudioProcessorEditor*>(second.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getWindowSize(), 175);
    EXPECT_EQ(window->getBoundsInParent(), R(0, 0, 1120, 700));

    // The display's scale from the host multiplies the user's choice, and leaves it as it was.
    window->setScaleFactor(2.0f);
    EXPECT_EQ(window->getBoundsInParent(), R(0, 0, 2240, 1400));
    window->setWindowSize(100);
    EXPECT_EQ(window->getBoundsInParent(), R(0, 0, 1280, 800));
    window->setScaleFactor(1.0f);
    EXPECT_EQ(window->getBoundsInParent(), R(0, 0, 640, 400));
    window->setScaleFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(window->getBoundsInParent(), R(0, 0, 640, 400)) << "a nonsensical scale is ignored";
    other.editorBeingDeleted(second.get());
    second.reset();

    // Items that are not sizes change nothing.
    for (const int ignored : {+FooterCommands::windowSizeItems, FooterCommands::windowSizeItems + 99,
                              FooterCommands::windowSizeItems + 300})
        editor->getContent().getFooter().getCommands().handleConfigMenuResult(ignored);
    EXPECT_EQ(editor->getWindowSize(), 175);
}

TEST_F(EditorTest, MenusAndTheSaveDialogOpenAtTheWindowsSize)
{
    editor->setWindowSize(200);
    editor->setVisible(true);
    editor->addToDesktop(0);
    testing_support::pumpMessages(100);

    // Menus take the scale of the button they open from (the real menus are opened and clicked
    // at 200 % in the host tests).
    auto& footer = editor->getContent().getFooter();
    for (auto* button : {&footer.getConfigButton(), &footer.getPresetMenuButton()})
    {
        EXPECT_TRUE(editor->getContent().getLook().shouldPopupMenuScaleWithTargetComponent(
            juce::PopupMenu::Options().withTargetComponent(button)));
        EXPECT_FLOAT_EQ(juce::Component::getApproximateScaleFactorForComponent(button), 2.0f);
    }

    // The framework's save dialog is its own window at the same scale.
    footer.getSaveButton().triggerClick();
    testing_support::pumpMessages(200);
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isOnDesktop());
    EXPECT_FLOAT_EQ(dialog->getDesktopScaleFactor(), 2.0f);
    ASSERT_NE(dialog->getPeer(), nullptr);
    EXPECT_EQ(dialog->getPeer()->getBounds().getWidth(), 2 * dialog->getWidth()) << "drawn at twice the size";
    dialog->exitModalState(0);
    testing_support::pumpMessages(100);
    editor->removeFromDesktop();
}
