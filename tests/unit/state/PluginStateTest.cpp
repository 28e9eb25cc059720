/*
 * Checks how a processor's state travels through the binary block a host stores: what is written,
 * what comes back, and which input is refused. The helpers turn a block into XML and XML into a
 * block, so tests can inspect saved documents and feed in hand-written ones. Most round trips end
 * by comparing stateOf before and after, which catches any change in the saved bytes, including
 * the order of elements. The tests on unreadable values and foreign attributes also write preset
 * files and load them through the presets functions, so both ways in are held to the same rules.
 */
#include "StateFixture.h"

#include "state/ParameterSet.h"

#include <string>

using namespace lowmancer;

namespace
{
std::unique_ptr<juce::XmlElement> documentOf(const juce::MemoryBlock& block)
{
    // Gives null when the block does not hold JUCE's binary XML, so a caller that cannot be sure
    // of its block has to check before using the result.
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
}

juce::MemoryBlock binaryOf(const juce::String& xmlText)
{
    juce::MemoryBlock block;
    // The parse result is dereferenced unchecked, so the text passed in must be well-formed XML.
    // Deliberately broken blocks are built byte by byte in their own test instead.
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(xmlText), block);
    return block;
}

void load(lowmancer::LowmancerAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}
} // namespace

TEST_F(StateTest, FreshInstanceDocument)
{
    lowmancer::LowmancerAudioProcessor processor;
    const auto xml = documentOf(stateOf(processor));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "Lowmancer");
    EXPECT_EQ(xml->getNumAttributes(), 0);
    // One PARAM element for each parameter and one closing element for the preset's name. The
    // ASSERT matters: the loop below indexes children without checking them for null.
    ASSERT_EQ(xml->getNumChildElements(), numParameters + 1);
    const auto& table = parameterTable();
    for (int i = 0; i < numParameters; ++i)
    {
        const auto* child = xml->getChildElement(i);
        EXPECT_EQ(child->getTagName(), "PARAM");
        // Children follow the order of the parameter table, so position i must carry the id of row
        // i.
        EXPECT_EQ(child->getStringAttribute("id"), table[static_cast<std::size_t>(i)].id);
        EXPECT_NEAR(child->getDoubleAttribute("value"), table[static_cast<std::size_t>(i)].defaultValue,
                    1e-4);
    }
    const auto* name = xml->getChildElement(numParameters);
    EXPECT_EQ(name->getTagName(), "Preset_Name");
    EXPECT_EQ(name->getStringAttribute("Preset_Name"), "INIT");
}

TEST_F(StateTest, RoundTripRestoresEverythingAndGivesIdenticalBytes)
{
    lowmancer::LowmancerAudioProcessor a;
    const auto& table = parameterTable();
    juce::Random random(3);
    // setValueNotifyingHost takes a normalised value from 0 to 1, which is the range nextFloat
    // gives. The fixed seed makes a failing run repeatable.
    for (auto* p : a.getParameters())
        p->setValueNotifyingHost(random.nextFloat());
    a.getCurrentPreset().set("Saved Name", "/somewhere/Saved Name.lmp");
    const auto saved = stateOf(a);

    lowmancer::LowmancerAudioProcessor b;
    // Starts with another name and path so that a restored name can be told from a leftover one,
    // and so that an overwritten path would show.
    b.getCurrentPreset().set("Other", "/keep/this/path.lmp");
    load(b, saved);
    for (const auto& info : table)
        EXPECT_EQ(get(b, info.id), get(a, info.id)) << info.id;
    EXPECT_EQ(b.getCurrentPreset().getName(), "Saved Name");
    EXPECT_EQ(b.getCurrentPreset().getFilePath(), "/keep/this/path.lmp")
        << "the file path is not part of the state";
    // The comparison covers size and content, so a value that came back slightly rounded or an
    // element written in another place would fail here.
    EXPECT_EQ(stateOf(b), saved);

    // Changing everything and loading the block again returns to it.
    for (auto* p : b.getParameters())
        p->setValueNotifyingHost(random.nextFloat());
    b.getCurrentPreset().setName("Changed");
    load(b, saved);
    EXPECT_EQ(stateOf(b), saved);

    const auto xml = documentOf(stateOf(b));
    EXPECT_EQ(xml->getNumChildElements(), numParameters + 1);
    // The saved document has the name as a child, yet the live tree must not: a name left there
    // would be written a second time on the next save.
    EXPECT_EQ(b.getParameterState().state.getChildWithName("Preset_Name").isValid(), false)
        << "the name never enters the parameter tree";
}

TEST_F(StateTest, OnlyTheFirstNameCountsAndNoneStaysInTheTree)
{
    lowmancer::LowmancerAudioProcessor p;
    load(
        p,
        binaryOf(
            R"(<Lowmancer><Preset_Name Preset_Name="First"/><Preset_Name Preset_Name="Second"/></Lowmancer>)"));
    EXPECT_EQ(p.getCurrentPreset().getName(), "First");
    const auto saved = stateOf(p);
    const auto xml = documentOf(saved);
    int names = 0;
    for (const auto* child : xml->getChildIterator())
        names += child->hasTagName("Preset_Name") ? 1 : 0;
    EXPECT_EQ(names, 1);
    // The cleaned document must be a fixed point: loading what was just saved and saving again
    // gives the same bytes.
    load(p, saved);
    EXPECT_EQ(stateOf(p), saved);
}

TEST_F(StateTest, PresetNameElementRules)
{
    // Three outcomes: without a name element the current name stays "Before", an element lacking
    // its attribute gives an empty name, and of two elements the first wins even with a PARAM
    // between them. Cutoff is 500 in each document to show that the name rules do not disturb the
    // values.
    const struct
    {
        const char* document;
        const char* nameAfter;
    } cases[] = {
        {R"(<Lowmancer><PARAM id="Cutoff" value="500"/></Lowmancer>)", "Before"},
        {R"(<Lowmancer><PARAM id="Cutoff" value="500"/><Preset_Name/></Lowmancer>)", ""},
        {R"(<Lowmancer><Preset_Name Preset_Name="First"/><PARAM id="Cutoff" value="500"/>)"
         R"(<Preset_Name Preset_Name="Second"/></Lowmancer>)",
         "First"},
    };
    for (const auto& c : cases)
    {
        lowmancer::LowmancerAudioProcessor p;
        p.getCurrentPreset().setName("Before");
        load(p, binaryOf(c.document));
        EXPECT_EQ(p.getCurrentPreset().getName(), c.nameAfter) << c.document;
        EXPECT_EQ(get(p, "Cutoff"), 500.0f);
    }
}

TEST_F(StateTest, PartialAndForeignDocuments)
{
    lowmancer::LowmancerAudioProcessor p;
    set(p, "Drive", 40.0f);
    set(p, "Bits", 3.0f);
    // The root tag is not checked, so this foreign document still loads. Cutoff takes 2500, Drive
    // and Bits fall from 40 and 3 to their defaults because they are absent, and Rate is cut from
    // 1e9 to its upper end, 64.
    load(p, binaryOf(
                R"(<SomethingElse><PARAM id="Cutoff" value="2500"/>)"
                R"(<PARAM id="Future_Parameter" value="7"/><PARAM id="Rate" value="1e9"/></SomethingElse>)"));
    EXPECT_EQ(get(p, "Cutoff"), 2500.0f);
    EXPECT_EQ(get(p, "Drive"), 0.0f) << "missing parameters return to their defaults";
    EXPECT_EQ(get(p, "Bits"), 16.0f);
    EXPECT_EQ(get(p, "Rate"), 64.0f) << "out-of-range values end at the range";

    // Unknown children stay in the tree and are written back.
    const auto xml = documentOf(stateOf(p));
    EXPECT_EQ(xml->getTagName(), "SomethingElse");
    int unknown = 0;
    for (const auto* child : xml->getChildIterator())
        unknown += child->getStringAttribute("id") == "Future_Parameter" ? 1 : 0;
    EXPECT_EQ(unknown, 1);
    // The parameters, plus Future_Parameter, plus the name element, which still comes last after
    // the unknown child.
    EXPECT_EQ(xml->getNumChildElements(), numParameters + 2);
    EXPECT_EQ(xml->getChildElement(xml->getNumChildElements() - 1)->getTagName(), "Preset_Name");
}

TEST_F(StateTest, GarbageEmptyAndTruncatedBlocksChangeNothing)
{
    lowmancer::LowmancerAudioProcessor p;
    set(p, "Cutoff", 3210.0f);
    set(p, "LFO_2_Wave", 5.0f);
    p.getCurrentPreset().setName("Kept");
    const auto before = stateOf(p);

    std::vector<juce::MemoryBlock> blocks;
    blocks.emplace_back();
    juce::Random random(11);
    // JUCE's binary form begins with an eight-byte header, so 7, 8 and 9 fall just below, on and
    // just above it. The seed is fixed, so the same noise is tried on each run.
    for (int size : {1, 7, 8, 9, 100, 5000})
    {
        juce::MemoryBlock noise(static_cast<std::size_t>(size));
        for (std::size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = static_cast<char>(random.nextInt(256));
        blocks.push_back(noise);
    }
    // Its Cutoff of 999 differs from the 3210 under test, so even a partly applied fragment would
    // change the saved state.
    lowmancer::LowmancerAudioProcessor other;
    set(other, "Cutoff", 999.0f);
    const auto valid = stateOf(other);
    // The cuts fall inside the header, one byte after it, and within the XML text. The last one
    // drops 30 bytes, enough to lose the closing root tag.
    for (const std::size_t cut :
         {std::size_t(4), std::size_t(9), valid.getSize() / 3, valid.getSize() / 2, valid.getSize() - 30})
        blocks.emplace_back(valid.getData(), cut);
    {
        // Right magic, a claimed length far beyond the block.
        juce::MemoryBlock lying(valid);
        // Bytes 4 to 7 hold the text length with the lowest byte first, so filling the first two
        // claims at least 65535 bytes.
        lying[4] = static_cast<char>(0xff);
        lying[5] = static_cast<char>(0xff);
        blocks.push_back(lying);
    }

    for (const auto& block : blocks)
    {
        load(p, block);
        // The same processor takes the blocks one after another, so the ASSERT stops at the first
        // that does harm; later failures would only repeat it.
        ASSERT_EQ(stateOf(p), before) << "a block of " << block.getSize() << " bytes changed the state";
    }
    // A null pointer with a non-zero size must be turned away before the size is believed.
    p.setStateInformation(nullptr, 100);
    EXPECT_EQ(stateOf(p), before);
}

// A value that is not a decimal number is not read: its parameter takes its default, the reader
// names it, and the preset's name is greyed in the footer; the other values load.
TEST_F(StateTest, ValuesThatAreNotNumbersKeepTheirDefaults)
{
    // 11000 is the default of Cutoff, expected wherever the text is not wholly a decimal number.
    // "1e9" is a number, so it loads and is limited to 22000 without being reported.
    const struct
    {
        const char* text;
        bool isNumber;
        float value; // what Cutoff holds then
    } cases[] = {
        {"abc", false, 11000.0f},   {"", false, 11000.0f},      {"0x1000", false, 11000.0f},
        {"2,5e3", false, 11000.0f}, {"nan", false, 11000.0f},   {"inf", false, 11000.0f},
        {"1e", false, 11000.0f},    {"12 Hz", false, 11000.0f}, {"2500", true, 2500.0f},
        {"2.5e3", true, 2500.0f},   {" 2500 ", true, 2500.0f},  {"+2500.0", true, 2500.0f},
        {"1e9", true, 22000.0f},
    };
    lowmancer::LowmancerAudioProcessor p;
    for (const auto& c : cases)
    {
        set(p, "Cutoff", 700.0f);
        set(p, "Bits", 9.0f);
        const auto file = presets::getPresetsDirectory().getChildFile("Values.lmp");
        writeText(file, juce::String("<Lowmancer><PARAM id=\"Cutoff\" value=\"") + c.text +
                            "\"/><PARAM id=\"Bits\" value=\"5.0\"/></Lowmancer>");
        juce::StringArray unread;
        ASSERT_TRUE(presets::loadPreset(file, p.getParameterState(), &unread).wasOk()) << c.text;
        const auto* cutoff = p.getParameterState().getParameter("Cutoff");
        // The expected value takes the trip to the normalised range and back as well, so that both
        // sides carry the same rounding and can be compared exactly.
        EXPECT_EQ(get(p, "Cutoff"), cutoff->convertFrom0to1(cutoff->convertTo0to1(c.value))) << c.text;
        EXPECT_EQ(get(p, "Bits"), 5.0f) << c.text;
        EXPECT_EQ(unread, c.isNumber ? juce::StringArray() : juce::StringArray{"Cutoff"}) << c.text;

        // Loads the same file by its name through the library, since it is the library that marks
        // the current preset as loaded or not; loadPreset alone only fills the list of unread ids.
        p.getPresetLibrary().loadPresetAt({"Values"}, 0);
        EXPECT_EQ(p.getCurrentPreset().isLoaded(), c.isNumber) << c.text << ": greyed when not all read";
    }
}

// Attributes that are not the state document's are dropped on reading, however many there are, and
// are not saved again; unknown PARAM children stay, as they always did.
TEST_F(StateTest, UnknownAttributesAreDroppedAndNotSavedAgain)
{
    std::string junk;
    // Each attribute takes six characters plus its digits, 868,890 in all, so the document stays
    // below the size limit and is not refused for its length.
    for (int i = 0; i < 80000; ++i) // within a preset's megabyte
        junk += " j" + std::to_string(i) + "=\"x\"";
    const auto text = "<Lowmancer" + juce::String(junk) +
                      "><PARAM id=\"Cutoff\" value=\"900.0\" colour=\"red\"/>"
                      "<PARAM id=\"Someday\" value=\"1.0\" note=\"kept\"/></Lowmancer>";
    lowmancer::LowmancerAudioProcessor p;
    load(p, binaryOf(text));
    EXPECT_EQ(get(p, "Cutoff"), 900.0f);
    const auto saved = documentOf(stateOf(p));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getNumAttributes(), 0);
    const auto* cutoff = saved->getChildByAttribute("id", "Cutoff");
    ASSERT_NE(cutoff, nullptr);
    // Only id and value remain; colour is gone.
    EXPECT_EQ(cutoff->getNumAttributes(), 2);
    const auto* someday = saved->getChildByAttribute("id", "Someday");
    ASSERT_NE(someday, nullptr) << "an unknown parameter is saved again";
    EXPECT_FALSE(someday->hasAttribute("note"));

    const auto file = presets::getPresetsDirectory().getChildFile("Junk.lmp");
    // The same text again through a preset file, because that reader has to drop the attributes
    // too.
    writeText(file, text);
    ASSERT_TRUE(presets::loadPreset(file, p.getParameterState()).wasOk());
    EXPECT_EQ(documentOf(stateOf(p))->getNumAttributes(), 0);
}
