#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

// Numbers as text, the same in every locale: presets, host states, typed values, the renderer's
// options and the LV2 description all read and write them here. The C library's conversions
// (strtod, printf) follow the process's locale, which GTK and Qt hosts set to the user's: under a
// decimal comma "-3.2" reads as -3 there.
namespace lowmancer::decimal
{

enum class Separator
{
    point,        // documents and command lines: "0.5"
    pointOrComma, // what a person types: "0.5" or "0,5"
};

// A plain decimal number and nothing else: an optional sign, digits with at most one separator
// and at least one digit, an optional exponent ("2500", "-3.2", ".5", "1e3"). Never hexadecimal,
// "inf" or "nan", and nothing out of double's range.
inline std::optional<double> read(std::string_view text, Separator separator = Separator::point)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::string plain;
    plain.reserve(text.size() + 1);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    {
        if (text[i] == '-')
            plain.push_back('-');
        ++i;
    }
    std::size_t digits = 0;
    bool separated = false;
    for (; i < text.size(); ++i)
    {
        const char c = text[i];
        if (isDigit(c))
        {
            plain.push_back(c);
            ++digits;
        }
        else if (!separated && (c == '.' || (c == ',' && separator == Separator::pointOrComma)))
        {
            if (digits == 0)
                plain.push_back('0');
            plain.push_back('.');
            separated = true;
        }
        else
            break;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        plain.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            plain.push_back(text[i++]);
        std::size_t exponentDigits = 0;
        for (; i < text.size() && isDigit(text[i]); ++i, ++exponentDigits)
            plain.push_back(text[i]);
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;

    double value = 0.0;
    const auto* end = plain.data() + plain.size();
    const auto [stop, error] = std::from_chars(plain.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The longest leading part of `text` that is a number as read() takes it, and its length ("1.5k"
// gives 1.5 and 3); nothing when `text` starts with none.
inline std::optional<std::pair<double, std::size_t>> readLeading(std::string_view text,
                                                                 Separator separator = Separator::point)
{
    for (std::size_t length = text.size(); length > 0; --length)
        if (const auto value = read(text.substr(0, length), separator))
            return std::make_pair(*value, length);
    return std::nullopt;
}

// The shortest text that reads back as exactly `value` ("0.2", "-3.1999998", "900").
template <typename Number>
std::string shortest(Number value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// `value` with `places` digits after the point ("30.00", "-3.20").
inline std::string fixed(double value, int places)
{
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}

} // namespace lowmancer::decimal
