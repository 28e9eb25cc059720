/*
 * Checks isPlainXmlDocument, which decides from the raw bytes whether a text is a complete
 * document of the simple kind the plugin reads. One table holds texts that must pass and another
 * texts that must not, so a changed rule shows up as a named sample. The last test covers limits
 * on depth and element count, which turn down even well-formed text.
 */
#include "state/StrictXml.h"

#include <gtest/gtest.h>

#include <string>

using lowmancer::isPlainXmlDocument;

namespace
{
bool plain(const std::string& text)
{
    // The length goes along with the pointer, so a zero byte inside the text is seen and does not
    // end it.
    return isPlainXmlDocument(text.data(), text.size());
}
} // namespace

TEST(StrictXml, AcceptsWhatLowmancerWrites)
{
    const char* accepted[] = {
        "<Lowmancer/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n \r\n<Lowmancer>\r\n  <PARAM id=\"Cutoff\" "
        "value=\"900.0\"/>\r\n</Lowmancer>\r\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Lowmancer><PARAM id=\"a\" value=\"-3.8e-6\"/>"
        "<Preset_Name Preset_Name=\"Tom &amp; Jerry &lt;3 &#233; &#x1F600; &quot;x&quot; "
        "&apos;\"/></Lowmancer>",
        "<a b='single'>text &amp; more<c/></a>",
        "<a\r\n  b=\"1\"\r\n  c = \"2\" ></a >",
        // Comments, as a hand-edited preset has them.
        "<?xml version=\"1.0\"?>\n<!-- mine -->\n<Lowmancer><!-- warmer -->"
        "<PARAM id=\"Cutoff\" value=\"900.0\"/><!----></Lowmancer>\n<!-- end -->\n",
        // Processing instructions, as some editors add them.
        "<?xml version=\"1.0\"?>\n<?xml-stylesheet href=\"x.css\"?>\n<Lowmancer><?editor fold?>"
        "<PARAM id=\"Cutoff\" value=\"900.0\"/></Lowmancer>\n<?end?>\n",
    };
    for (const auto* text : accepted)
        EXPECT_TRUE(plain(text)) << text;
}

TEST(StrictXml, RejectsWhatTheFrameworkWouldHalfReadOrLoopOn)
{
    // Several samples are one step from an accepted text: a missing space before value, a double
    // hyphen inside a comment, an attribute given twice, a second root.
    const char* rejected[] = {
        "",
        "   ",
        "<Lowmancer>",
        "<Lowmancer><PARAM id=\"Cutoff\" value=\"100\"/></Lowman",
        "<Lowmancer><PARAM id=\"Cutoff\" value=\"100\"",
        "<Lowmancer><PARAM id=\"Cutoff\" value=\"10",
        "<Lowmancer>\r\n <?xml version=\"1.0\" encoding=\"UTF-8 <\"?>PA",
        "<Lowmancer><PARAM id=ofCft\"\"u value=\"900.0\"/></Lowmancer>",
        "<Lowmancer><PARAM id=\"x\"value=\"1\"/></Lowmancer>",
        "<Lowmancer><PARAM id=\"x\" value=\"a<b\"/></Lowmancer>",
        "<Lowmancer><!-- a -- b --></Lowmancer>",
        "<Lowmancer><!-- never closed </Lowmancer>",
        "<Lowmancer><!- -></Lowmancer>",
        "<!-- only a comment -->",
        "<Lowmancer><? nameless?></Lowmancer>",
        "<Lowmancer><?never closed </Lowmancer>",
        "<Lowmancer><![CDATA[x]]></Lowmancer>",
        "<!DOCTYPE x><Lowmancer/>",
        "<Lowmancer>&bogus;</Lowmancer>",
        "<Lowmancer>&#;</Lowmancer>",
        "<a></b>",
        "<a/><b/>",
        "text<a/>",
        "<a/>trailing",
        "<1a/>",
        "<a 1b=\"x\"/>",
        "<?xml version=\"1.0\"",
        "<Lowmancer><PARAM id=\"Rate\" id=\"Dry_Wet_Mix\" value=\"70\"/></Lowmancer>",
    };
    for (const auto* text : rejected)
        EXPECT_FALSE(plain(text)) << text;

    EXPECT_FALSE(isPlainXmlDocument(nullptr, 10));
    // The length is given because the literal holds a zero byte: 3 + 1 + 1 + 1 + 4 = 10 bytes.
    const std::string withZero("<a>x\0y</a>", 10);
    EXPECT_FALSE(plain(withZero));
}

TEST(StrictXml, LimitsTheNestingDepthAndTheElementCount)
{
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "<a>";
    for (int i = 0; i < 40; ++i)
        deep += "</a>";
    EXPECT_FALSE(plain(deep));
    // The same text passes once 40 is allowed, so the limit is inclusive and depth was the reason
    // for the refusal above.
    EXPECT_TRUE(isPlainXmlDocument(deep.data(), deep.size(), 40));

    // Sized up front to 600000 characters and filled in steps of three. The tags are not closed,
    // so what counts is that the check returns at all.
    std::string veryDeep(200000 * 3, ' ');
    for (std::size_t i = 0; i < 200000; ++i)
        veryDeep.replace(i * 3, 3, "<a>");
    EXPECT_FALSE(plain(veryDeep)) << "never handed to a recursive parser";

    // A thousand elements pass, one more does not: a 1 MB preset of tiny elements would otherwise
    // hold the window for a tenth of a second while applied.
    const auto withChildren = [](int count)
    {
        std::string text = "<Lowmancer>";
        // Starts at 1 because the root counts too: 1000 means the root and 999 children.
        for (int i = 1; i < count; ++i)
            text += "<PARAM id=\"Cutoff\" value=\"900\"/>";
        return text + "</Lowmancer>";
    };
    EXPECT_TRUE(plain(withChildren(1000)));
    EXPECT_FALSE(plain(withChildren(1001)));
}
