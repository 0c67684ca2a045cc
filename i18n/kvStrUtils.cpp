// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/kvStrUtils.h"

#include <limits>

namespace kv {

namespace {

// Compares, parses and cuts byte strings, and treats a vector of name=value lines as a small map.
// FoldChar underlies both SameText and FoldAscii, so the two agree on which names are equal.
// ParseInt32 strips the prefix or sign and leaves the rest to Digits, which enforces the range.
// SetValueOf relies on IndexOfName to choose between replacing and appending.
char FoldChar(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// digits, all of them below base, as a number up to limit (at most 2^32).
std::optional<std::uint64_t> Digits(std::string_view digits, int base, std::uint64_t limit)
{
    // A bare prefix or sign, such as "$" or "-", ends up here and fails.
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int digit = DigitValue(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(digit);
        // Checked after each digit, so value is at most 2^32 before the next multiplication and
        // cannot overflow 64 bits, however long the text.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i]))
            return false;
    return true;
}

std::string FoldAscii(std::string_view text)
{
    std::string folded(text);
    for (char &c : folded)
        c = FoldChar(c);
    return folded;
}

std::optional<std::int32_t> ParseInt32(std::string_view text, THexNumber hex)
{
    constexpr std::uint64_t largest = std::numeric_limits<std::int32_t>::max();
    const size_t hexPrefix = text.starts_with("0x") || text.starts_with("0X")                              ? 2
                             : !text.empty() && (text[0] == '$' || text[0] == 'x' || text[0] == 'X') ? 1
                                                                                                      : 0;
    if (hexPrefix > 0) {
        const std::string_view digits = text.substr(hexPrefix);
        const bool pattern = hex == THexNumber::BitPattern;
        // The length counts leading zeros too: 000000001 fails as a bit pattern but is 1 under
        // NonNegative.
        if (pattern && digits.size() > 8)
            return std::nullopt;
        const auto value = Digits(digits, 16, pattern ? std::numeric_limits<std::uint32_t>::max() : largest);
        if (!value)
            return std::nullopt;
        return std::int32_t(std::uint32_t(*value)); // the bit pattern: FFFFFFFF is -1
    }
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    // The negative side reaches one further: 2147483648 is accepted only after a minus sign. A
    // second sign is not a digit and fails in Digits.
    const auto value = Digits(text, 10, negative ? largest + 1 : largest);
    if (!value)
        return std::nullopt;
    // Negated in 64 bits, since 2147483648 does not fit in 32 before the sign is applied.
    return negative ? std::int32_t(-std::int64_t(*value)) : std::int32_t(*value);
}

std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    // An empty pattern is found at every position without moving on, so the loop below would never
    // end.
    if (pattern.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, from)) {
        result.append(text.substr(from, at - from));
        result.append(replacement);
        // Continues behind the match in the source text: replacing "||" in "a|||b" consumes the
        // first two bars and keeps the third.
        from = at + pattern.size();
    }
    result.append(text.substr(from));
    return result;
}

std::string TextBefore(std::string_view text, char c)
{
    // Without a match find gives npos, which substr takes as "up to the end".
    return std::string(text.substr(0, text.find(c)));
}

std::string TextAfter(std::string_view text, char c)
{
    const size_t at = text.find(c);
    return at == std::string_view::npos ? std::string() : std::string(text.substr(at + 1));
}

std::string RemoveChar(std::string_view text, char c)
{
    std::string result;
    result.reserve(text.size());
    for (char ch : text)
        if (ch != c)
            result.push_back(ch);
    return result;
}

// For "a||b" with delimiter "|", word 1 spans 0 to 1; the next search skips both bars and starts
// at 3, so word 2 is "b". An n below 1 matches no word and gives the empty text.
std::string NthWord(std::string_view text, int n, std::string_view delimiters)
{
    size_t pos = 0;
    for (int word = 1; pos < text.size(); ++word) {
        const size_t start = text.find_first_not_of(delimiters, pos);
        if (start == std::string_view::npos)
            break;
        size_t end = text.find_first_of(delimiters, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (word == n)
            return std::string(text.substr(start, end - start));
        pos = end;
    }
    return {};
}

int IndexOfName(const std::vector<std::string> &list, std::string_view name)
{
    for (size_t i = 0; i < list.size(); ++i) {
        const size_t eq = list[i].find('=');
        if (eq != std::string::npos && SameText(std::string_view(list[i]).substr(0, eq), name))
            return int(i);
    }
    return -1;
}

// A replaced line keeps its place in the list but takes the caller's spelling of the name. Only
// the first match changes.
void SetValueOf(std::vector<std::string> &list, std::string_view name, std::string_view value)
{
    std::string line(name);
    line += '=';
    line += value;
    const int at = IndexOfName(list, name);
    if (at >= 0)
        list[size_t(at)] = std::move(line);
    else
        list.push_back(std::move(line));
}

} // namespace kv
