// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Byte-string helpers shared by the INI reader, the translator and the
// profile files of storage/ (standard C++ only, so storage needs no Qt for them).
// Text is kept byte for byte (std::string); name comparisons fold ASCII
// letters only, which is all the language files and settings need.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Case-insensitive equality of two names (ASCII folding).
bool SameText(std::string_view a, std::string_view b);

// The text with its ASCII capitals in lower case; every other byte, UTF-8
// included, as it is.
std::string FoldAscii(std::string_view text);

// How a hexadecimal number maps to a signed 32-bit value; the two kinds of INI
// file have always read them differently, and both keep their rule.
enum class THexNumber {
    NonNegative, // any count of digits, at most 7FFFFFFF (language files)
    BitPattern,  // 1 to 8 digits, the 32-bit pattern: FFFFFFFF is -1 (profile files)
};

// The whole text as a signed 32-bit number, or nothing: decimal with an
// optional sign (leading zeros stay decimal), or hexadecimal without a sign
// after "$", "x", "X", "0x" or "0X". Blanks or any other byte fail.
std::optional<std::int32_t> ParseInt32(std::string_view text, THexNumber hex);

// Every occurrence of pattern replaced, scanning left to right; a replacement
// is never scanned again. An empty pattern leaves the text unchanged.
std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);

// The text before the first c; the whole text when c does not occur.
std::string TextBefore(std::string_view text, char c);

// The text after the first c; empty when c does not occur.
std::string TextAfter(std::string_view text, char c);

// The text without any c.
std::string RemoveChar(std::string_view text, char c);

// Word n (1-based) of text, where words are the runs of characters outside
// delimiters. Runs of delimiters only separate, so no word is empty; a word
// that does not exist is empty.
std::string NthWord(std::string_view text, int n, std::string_view delimiters);

// Index of the first line of list whose name (the text before its first "=")
// equals name case-insensitively; lines without "=" have no name and never
// match. -1 when there is none.
int IndexOfName(const std::vector<std::string> &list, std::string_view name);

// Sets the line of that name to name=value, or appends name=value.
void SetValueOf(std::vector<std::string> &list, std::string_view name, std::string_view value);

} // namespace kv
