// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/kvStrUtils.h"

namespace kv {

namespace {
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
} // namespace

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    if (pattern.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, from)) {
        result.append(text.substr(from, at - from));
        result.append(replacement);
        from = at + pattern.size();
    }
    result.append(text.substr(from));
    return result;
}

std::string TextBefore(std::string_view text, char c)
{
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
