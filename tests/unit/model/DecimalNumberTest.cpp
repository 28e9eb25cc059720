// Numbers as text: what reads as a number and what does not, in both separators' forms, and texts
// that read back as the numbers written, whatever the process's locale.

#include "model/DecimalNumber.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <limits>

namespace
{
using lowmancer::decimal::Separator;

struct Reading
{
    const char* text;
    std::optional<double> point, pointOrComma;
};

const Reading readings[] = {
    {"2500", 2500.0, 2500.0},
    {"-3.2", -3.2, -3.2},
    {"+0.5", 0.5, 0.5},
    {".5", 0.5, 0.5},
    {"5.", 5.0, 5.0},
    {"1e3", 1000.0, 1000.0},
    {"2.5E-2", 0.025, 0.025},
    {"-3,2", std::nullopt, -3.2},
    {",5", std::nullopt, 0.5},
    {"1.5,2", std::nullopt, std::nullopt},
    {"1,5.2", std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt},
    {"-", std::nullopt, std::nullopt},
    {".", std::nullopt, std::nullopt},
    {"1e", std::nullopt, std::nullopt},
    {"1e+", std::nullopt, std::nullopt},
    {" 1", std::nullopt, std::nullopt},
    {"1 ", std::nullopt, std::nullopt},
    {"0x10", std::nullopt, std::nullopt},
    {"inf", std::nullopt, std::nullopt},
    {"nan", std::nullopt, std::nullopt},
    {"1e999", std::nullopt, std::nullopt},
    {"--1", std::nullopt, std::nullopt},
    {"1k", std::nullopt, std::nullopt},
};
} // namespace

TEST(DecimalNumber, ReadsPlainNumbersOnly)
{
    for (const auto& r : readings)
    {
        SCOPED_TRACE(std::string("\"") + r.text + "\"");
        EXPECT_EQ(lowmancer::decimal::read(r.text), r.point);
        EXPECT_EQ(lowmancer::decimal::read(r.text, Separator::pointOrComma), r.pointOrComma);
    }
}

TEST(DecimalNumber, ReadsTheLeadingNumberOfATextWithAUnit)
{
    const auto kilo = lowmancer::decimal::readLeading("1,5khz", Separator::pointOrComma);
    ASSERT_TRUE(kilo.has_value());
    EXPECT_EQ(kilo->first, 1.5);
    EXPECT_EQ(kilo->second, 3u);
    const auto exponent = lowmancer::decimal::readLeading("2e3db");
    ASSERT_TRUE(exponent.has_value());
    EXPECT_EQ(exponent->first, 2000.0);
    EXPECT_EQ(exponent->second, 3u);
    // An "e" without digits is the unit's, not an exponent.
    EXPECT_EQ(lowmancer::decimal::readLeading("2e")->second, 1u);
    EXPECT_FALSE(lowmancer::decimal::readLeading("db").has_value());
}

TEST(DecimalNumber, WrittenTextsReadBackExactly)
{
    for (const float value : {0.2f, -3.2f, 900.0f, 1.0e-7f, 29.41f, std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::denorm_min()})
    {
        const auto text = lowmancer::decimal::shortest(value);
        SCOPED_TRACE(text);
        EXPECT_EQ(text.find(','), std::string::npos);
        const auto back = lowmancer::decimal::read(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(static_cast<float>(*back), value);
    }
    EXPECT_EQ(lowmancer::decimal::shortest(0.2f), "0.2");
    EXPECT_EQ(lowmancer::decimal::fixed(-3.2, 2), "-3.20");
    EXPECT_EQ(lowmancer::decimal::fixed(0.125, 2), "0.12"); // exact binary value, halves to even
    EXPECT_EQ(lowmancer::decimal::fixed(29.405, 3), "29.405");
}

// Run under a decimal-comma locale (the suite's decimal-comma run) this proves the point; under the
// C locale it still holds.
TEST(DecimalNumber, TheProcessLocaleChangesNothing)
{
    const bool comma = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    SCOPED_TRACE(comma ? "decimal-comma locale" : "decimal-point locale");
    EXPECT_EQ(lowmancer::decimal::read("-3.2"), -3.2);
    EXPECT_EQ(lowmancer::decimal::read("-3,2"), std::nullopt);
    EXPECT_EQ(lowmancer::decimal::fixed(0.2, 3), "0.200");
    EXPECT_EQ(lowmancer::decimal::shortest(29.41), "29.41");
}
