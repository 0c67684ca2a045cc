#include "storage/unProfile.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(Blanks);
    return s.substr(first, last - first + 1);
}

// Names are ASCII; the bytes of other scripts compare as they are.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The whole of text as a number in base, or false.
template <typename T>
bool WholeNumber(std::string_view text, int base, T &value)
{
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    return error == std::errc() && stop == end;
}

} // namespace

TProfileWriteError::TProfileWriteError(const std::string &path)
    : std::runtime_error("Unable to write to " + path)
{
}

bool ParseProfileInteger(std::string_view s, int &value)
{
    if (s.empty())
        return false;
    const std::size_t hexPrefix = s[0] == '$' || s[0] == 'x' || s[0] == 'X'                 ? 1
                                  : s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') ? 2
                                                                                                 : 0;
    if (hexPrefix > 0) {
        const std::string_view hex = s.substr(hexPrefix);
        std::uint32_t bits = 0; // unsigned: no sign is taken
        if (hex.size() > 8 || !WholeNumber(hex, 16, bits))
            return false;
        value = static_cast<int>(bits); // the bit pattern: $FFFFFFFF is -1
        return true;
    }
    const std::string_view digits = s[0] == '+' || s[0] == '-' ? s.substr(1) : s;
    if (digits.empty() || digits[0] < '0' || digits[0] > '9')
        return false;
    int parsed = 0;
    if (!WholeNumber(s[0] == '-' ? s : digits, 10, parsed))
        return false;
    value = parsed;
    return true;
}

TProfileFile::TProfileFile(std::string path) : FPath(std::move(path))
{
    std::ifstream in(FPath, std::ios::binary);
    if (!in)
        return;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return;
    Parse(content.str());
}

TProfileFile::TLine TProfileFile::MakeLine(std::string text, std::string ending, bool first)
{
    TLine line{std::move(text), std::move(ending), TKind::Other, {}};
    std::string_view s = line.text;
    // Editors on some systems put a byte-order mark before the first line.
    if (first && s.substr(0, Bom.size()) == Bom)
        s.remove_prefix(Bom.size());
    s = Trim(s);
    if (s.empty() || s[0] == ';')
        return line;
    if (s[0] == '[') {
        s.remove_prefix(1);
        line.kind = TKind::Section;
        line.name = Trim(s.substr(0, s.find(']')));
        return line;
    }
    const auto eq = s.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.name = Trim(s.substr(0, eq));
    if (!line.name.empty())
        line.kind = TKind::Key;
    return line;
}

void TProfileFile::Parse(const std::string &content)
{
    const std::string_view all = content;
    std::size_t pos = 0;
    while (pos < all.size()) {
        auto nl = all.find('\n', pos);
        if (nl == std::string_view::npos)
            nl = all.size();
        std::string_view text = all.substr(pos, nl - pos);
        std::string_view ending = all.substr(nl, 1);
        // A CR before the LF, or before the end of the file, ends the line too.
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
            ending = all.substr(nl - 1, ending.size() + 1);
        }
        pos = nl + 1;
        FLines.push_back(MakeLine(std::string(text), std::string(ending), FLines.empty()));
    }
    if (!FLines.empty() && FLines.front().ending.ends_with('\n'))
        FNewline = FLines.front().ending;
}

int TProfileFile::FindSection(std::string_view section) const
{
    for (std::size_t i = 0; i < FLines.size(); ++i)
        if (FLines[i].kind == TKind::Section && SameName(FLines[i].name, section))
            return static_cast<int>(i);
    return -1;
}

int TProfileFile::FindKey(int header, std::string_view key) const
{
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < FLines.size(); ++i) {
        if (FLines[i].kind == TKind::Section)
            break;
        if (FLines[i].kind == TKind::Key && SameName(FLines[i].name, key))
            return static_cast<int>(i);
    }
    return -1;
}

std::string TProfileFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    const int header = FindSection(section);
    const int at = header < 0 ? -1 : FindKey(header, key);
    if (at < 0)
        return std::string(def);
    const std::string &text = FLines[static_cast<std::size_t>(at)].text;
    std::string_view value = Trim(std::string_view(text).substr(text.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, MaxValueLength));
}

int TProfileFile::ReadInteger(std::string_view section, std::string_view key, int def) const
{
    int value = def;
    return ParseProfileInteger(ReadString(section, key, ""), value) ? value : def;
}

bool TProfileFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TProfileFile::Insert(std::size_t at, std::string text)
{
    // The last line may lack its LF; it gets one, keeping a CR it has.
    if (at == FLines.size() && !FLines.empty() && !FLines.back().ending.ends_with('\n'))
        FLines.back().ending = FLines.back().ending.empty() ? FNewline : "\r\n";
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(at), MakeLine(std::move(text), FNewline, false));
}

void TProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    std::string clean(value);
    for (char &c : clean)
        if (c == '\r' || c == '\n')
            c = ' ';
    FModified = true;

    const int header = FindSection(section);
    if (header < 0) {
        std::string headerText(1, '[');
        headerText.append(section).push_back(']');
        Insert(FLines.size(), std::move(headerText));
        Insert(FLines.size(), std::string(key) + "=" + clean);
        return;
    }
    const int at = FindKey(header, key);
    if (at >= 0) {
        TLine &line = FLines[static_cast<std::size_t>(at)];
        line.text = line.name + "=" + clean;
        return;
    }
    std::size_t after = static_cast<std::size_t>(header);
    for (std::size_t i = after + 1; i < FLines.size() && FLines[i].kind != TKind::Section; ++i)
        if (FLines[i].kind == TKind::Key)
            after = i;
    Insert(after + 1, std::string(key) + "=" + clean);
}

void TProfileFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TProfileFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

std::string TProfileFile::Text() const
{
    std::string out;
    for (const TLine &line : FLines) {
        out += line.text;
        out += line.ending;
    }
    return out;
}

void TProfileFile::Commit()
{
    if (!FModified)
        return;
    std::error_code ec;
    fs::path target(FPath);
    // Replace the file a link points to, not the link.
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec)
            target = resolved;
    }

    // A fresh name beside the target, so the rename stays on one file system.
    std::random_device seed;
    std::mt19937 rng(seed());
    fs::path temp;
    std::FILE *file = nullptr;
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        temp = target;
        temp += ".tmp" + std::to_string(rng() % 1000000);
        file = std::fopen(temp.string().c_str(), "wbx");
    }
    if (!file)
        throw TProfileWriteError(FPath);

    const std::string text = Text();
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) {
        if (fs::exists(target, ec))
            fs::permissions(temp, fs::status(target, ec).permissions(), ec);
        ec.clear();
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(temp, ec);
        throw TProfileWriteError(FPath);
    }
    FModified = false;
}
