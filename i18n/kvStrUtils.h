// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Byte-string helpers shared by the INI reader and the translator.
// Text is kept byte for byte (std::string); name comparisons fold ASCII
// letters only, which is all the language files and settings need.

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Case-insensitive equality of two names (ASCII folding).
bool SameText(std::string_view a, std::string_view b);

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
