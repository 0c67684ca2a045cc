// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/kvIniFile.h"

#include "i18n/kvFileUtils.h"
#include "i18n/kvStrUtils.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <unordered_set>

namespace kv {

namespace {

// Loads a text of [sections] and name=value lines into memory, answers lookups there and writes
// changes back on demand. Construction runs Load, which passes lines to ProcessLine and then drops
// repeated sections. Lookups after that find a section through IndexOf and a line in it through
// IndexOfName. Writing and erasing alter the lines in memory and set Modified_, which Flush turns
// into a rewrite of the file. Section indexes go stale when sections are removed, so the code that
// removes them also resets LastFound.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

// Tries each section once, from LastFound on: with 4 sections and LastFound 2 the order is 2, 3,
// 0, 1. The starting point does not alter the answer while names are unique, which
// RemoveDuplicateSections and the create branch of FindEntry see to. A miss leaves LastFound as it
// was.
int TSectionList::IndexOf(const std::string &name)
{
    const int count = int(Items.size());
    const int start = (LastFound >= 0 && LastFound < count) ? LastFound : 0;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;
        if (SameText(Items[size_t(i)].Name, name)) {
            LastFound = i;
            return i;
        }
    }
    return -1;
}

TkvIniFile::TkvIniFile(const QString &fileName, bool readOnly)
    : TkvIniFile(fileName, readOnly, true, true, true, true, true)
{
}

TkvIniFile::TkvIniFile(const QString &fileName, bool readOnly, bool skipComments,
                       bool requireEquals, bool trimAroundEquals, bool stripQuotes,
                       bool trimTrailing)
    : TkvIniFile(fileName, readOnly, skipComments, requireEquals, trimAroundEquals, stripQuotes,
                 trimTrailing, std::string())
{
}

TkvIniFile::TkvIniFile(const QString &fileName, const OnlySection &only)
    : TkvIniFile(fileName, true, true, true, true, true, true, only.Name)
{
}

// The other constructors end up here. If Load throws, no object comes into being, so the
// destructor and its Flush do not run. An empty file name skips loading and gives an object that
// lives in memory alone.
TkvIniFile::TkvIniFile(const QString &fileName, bool readOnly, bool skipComments,
                       bool requireEquals, bool trimAroundEquals, bool stripQuotes,
                       bool trimTrailing, std::string onlySection)
    : FileName_(fileName), ReadOnly_(readOnly), SkipComments_(skipComments),
      RequireEquals_(requireEquals), TrimAroundEquals_(trimAroundEquals),
      StripQuotes_(stripQuotes), TrimTrailing_(trimTrailing), OnlySection_(std::move(onlySection))
{
    if (!FileName_.isEmpty())
        Load();
    Modified_ = false;
}

TkvIniFile::~TkvIniFile()
{
    // A destructor cannot report; callers that must know call Flush first.
    try {
        TkvIniFile::Flush();
    } catch (const EInOutError &) {
    }
}

void TkvIniFile::Load()
{
    Current_ = -1;
    Sections_.LastFound = 0;
    // Only a regular file is a file here: a folder, a pipe (which would block
    // until someone writes to it) or a device under that name counts as no
    // file, as a missing one does.
    const QFileInfo info(FileName_);
    if (!info.isFile())
        return;
    if (info.size() > MaxFileSize)
        throw EInOutError("Cannot open file " + FileName_.toStdString() + " (larger than "
                          + std::to_string(MaxFileSize >> 20) + " MiB)");
    auto file = std::make_unique<QFile>(FileName_);
    if (!file->open(ReadOnly_ ? QIODevice::ReadOnly : QIODevice::ReadWrite))
        throw EInOutError("Cannot open file " + FileName_.toStdString());
    // Lines end at CR; a file without any CR (written on Linux) ends them at LF.
    const char lineEnd = ContainsByte(*file, '\r') ? '\r' : '\n';
    // The search for CR may have moved the read position; parsing has to start at the first byte.
    if (!file->seek(0))
        throw EInOutError("Cannot open file " + FileName_.toStdString());
    TkvLineReader reader(*file);
    while (!Done_ && !AtEndOfFile(reader))
        ProcessLine(ReadLine(reader, lineEnd));
    RemoveDuplicateSections();
    // Read-write keeps the handle for Flush. Otherwise the local pointer closes the file when Load
    // returns.
    if (!ReadOnly_)
        File_ = std::move(file);
}

// The order of steps matters. Comments and headers are recognised in the line as read; then blanks
// around "=" go, then trailing bytes, then quotes, so blanks inside quotes survive: name = "  42"
// becomes name="  42" and then name=  42.
void TkvIniFile::ProcessLine(std::string line)
{
    // Ctrl-Z, the old DOS end-of-text mark, counts only when it is alone on its line; reading goes
    // on after it.
    if (line == "\x1A")
        line.clear();
    if (SkipComments_ && !line.empty() && line[0] == ';')
        line.clear();
    if (line.empty())
        return;
    // Both brackets must be the outermost bytes: a header followed by a blank is not taken as one.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        // The first section of that name is complete: later ones of the same
        // name are duplicates, which loading drops anyway.
        if (!OnlySection_.empty() && Current_ >= 0 && SameText(Sections_.Items[size_t(Current_)].Name, OnlySection_)) {
            Done_ = true;
            return;
        }
        Sections_.Items.push_back({line.substr(1, line.size() - 2), {}});
        Current_ = int(Sections_.Items.size()) - 1;
        return;
    }
    if (TrimAroundEquals_) {
        size_t eq = line.find('=');
        // Each erased blank moves "=" one place left, so eq has to follow. For "a  = b" it goes
        // from 3 to 1, leaving "a= b"; the second step then removes the blank at index 2, giving
        // "a=b".
        while (eq != std::string::npos && eq >= 1 && IsBlank(line[eq - 1])) {
            line.erase(eq - 1, 1);
            --eq;
        }
        if (eq != std::string::npos && eq > 0) {
            size_t end = eq + 1;
            while (end < line.size() && IsBlank(line[end]))
                ++end;
            line.erase(eq + 1, end - eq - 1);
        }
    }
    if (TrimTrailing_) {
        size_t keep = line.size();
        // The cast keeps UTF-8 bytes from 128 up, negative where char is signed, from passing as
        // control characters.
        while (keep > 0 && static_cast<unsigned char>(line[keep - 1]) <= 32)
            --keep;
        line.resize(keep);
    }
    if (StripQuotes_) {
        const size_t eq = line.find('=');
        // At least two bytes must follow "=", or a single quote character would count as both the
        // opening and the closing one.
        if (eq != std::string::npos && eq >= 1 && line.size() - eq - 1 >= 2) {
            const char quote = line[eq + 1];
            if (quote == line.back() && (quote == '"' || quote == '\'')) {
                line.pop_back();
                line.erase(eq + 1, 1);
            }
        }
    }
    // With this option off, a line without "=" stays: IndexOfName never matches it, but CopyAll
    // still writes it out.
    if (RequireEquals_ && line.find('=') == std::string::npos)
        return;
    // Lines ahead of the first header belong to no section and are dropped.
    if (Current_ >= 0)
        Sections_.Items[size_t(Current_)].Lines.push_back(std::move(line));
}

// Keeps the first section of each name, in file order; the lines of later ones are dropped, not
// merged. FoldAscii folds as SameText does, so names that IndexOf would confuse cannot both
// remain.
void TkvIniFile::RemoveDuplicateSections()
{
    std::unordered_set<std::string> seen;
    std::vector<TSectionList::Section> kept;
    kept.reserve(Sections_.Items.size());
    for (auto &section : Sections_.Items)
        if (seen.insert(FoldAscii(section.Name)).second)
            kept.push_back(std::move(section));
    Sections_.Items = std::move(kept);
    Sections_.LastFound = 0;
    Current_ = -1;
}

// The pointer refers into Sections_.Items and holds only until a section is added or removed. A
// section made here starts without lines and leaves index at -1, so WriteText goes on to append
// the entry. Modified_ is left to the caller.
std::vector<std::string> *TkvIniFile::FindEntry(const std::string &section,
                                                const std::string &name, bool create,
                                                int &index)
{
    index = -1;
    int at = Sections_.IndexOf(section);
    if (at < 0) {
        if (!create)
            return nullptr;
        Sections_.Items.push_back({section, {}});
        at = int(Sections_.Items.size()) - 1;
        Sections_.LastFound = at;
        return &Sections_.Items[size_t(at)].Lines;
    }
    auto &lines = Sections_.Items[size_t(at)].Lines;
    index = IndexOfName(lines, name);
    return &lines;
}

std::string TkvIniFile::ReadText(const std::string &section, const std::string &name,
                                 const std::string &def)
{
    int index;
    const auto *lines = FindEntry(section, name, false, index);
    if (!lines || index < 0)
        return def;
    return TextAfter((*lines)[size_t(index)], '=');
}

void TkvIniFile::WriteText(const std::string &section, const std::string &name,
                           const std::string &value)
{
    if (name.empty()) {
        if (section.empty() && value.empty())
            Flush();
        else
            EraseSection(section);
        return;
    }
    std::string line = name + '=' + value;
    int index;
    auto *lines = FindEntry(section, name, true, index);
    // Modified_ is set only on a real difference, so writing the same value again causes no
    // rewrite of the file. The whole line is compared: a name in other letter case replaces the
    // old spelling.
    if (index < 0) {
        lines->push_back(std::move(line));
        Modified_ = true;
    } else if ((*lines)[size_t(index)] != line) {
        (*lines)[size_t(index)] = std::move(line);
        Modified_ = true;
    }
}

int32_t TkvIniFile::ReadNumber(const std::string &section, const std::string &name, int32_t def)
{
    // Spaces may stand before the number (a quoted "  42", say), never after it.
    const std::string text = ReadText(section, name, std::string());
    // For an empty or all-space text the search returns npos, with which substr would throw; min
    // turns that into the text's size, giving an empty number that fails to parse and so yields
    // def.
    const std::string_view number = std::string_view(text).substr(std::min(text.find_first_not_of(' '), text.size()));
    return ParseInt32(number, THexNumber::NonNegative).value_or(def);
}

void TkvIniFile::WriteNumber(const std::string &section, const std::string &name, int32_t value)
{
    WriteText(section, name, std::to_string(value));
}

bool TkvIniFile::ReadFlag(const std::string &section, const std::string &name, bool def)
{
    return ReadNumber(section, name, def ? 1 : 0) != 0;
}

void TkvIniFile::WriteFlag(const std::string &section, const std::string &name, bool value)
{
    WriteText(section, name, value ? "1" : "0");
}

void TkvIniFile::ReadNames(const std::string &section, std::vector<std::string> &target)
{
    const int at = Sections_.IndexOf(section);
    if (at < 0)
        return;
    // TextBefore returns the whole line when there is no "=", hence the separate test.
    for (const auto &line : Sections_.Items[size_t(at)].Lines)
        target.push_back(line.find('=') == std::string::npos ? std::string() : TextBefore(line, '='));
}

void TkvIniFile::ReadSectionNames(std::vector<std::string> &target)
{
    target.clear();
    for (const auto &section : Sections_.Items)
        target.push_back(section.Name);
}

void TkvIniFile::ReadPairs(const std::string &section, std::vector<std::string> &target)
{
    const int at = Sections_.IndexOf(section);
    if (at < 0)
        return;
    // SetValueOf overwrites a name already in target, so of "a=1" and "a=2" the last one stays,
    // whereas ReadText answers with the first. A line without "=" becomes a name with an empty
    // value.
    for (const auto &line : Sections_.Items[size_t(at)].Lines)
        SetValueOf(target, TextBefore(line, '='), TextAfter(line, '='));
}

void TkvIniFile::EraseSection(const std::string &section)
{
    const int at = Sections_.IndexOf(section);
    if (at < 0)
        return;
    Sections_.Items.erase(Sections_.Items.begin() + at);
    Sections_.LastFound = 0;
    Modified_ = true;
}

void TkvIniFile::EraseEntry(const std::string &section, const std::string &name)
{
    int index;
    auto *lines = FindEntry(section, name, false, index);
    if (!lines || index < 0)
        return;
    // If the section holds a second line of that name, lookups find that one from now on.
    lines->erase(lines->begin() + index);
    Modified_ = true;
}

void TkvIniFile::CopyAll(std::vector<std::string> &target)
{
    for (const auto &section : Sections_.Items) {
        if (section.Lines.empty())
            continue;
        target.push_back('[' + section.Name + ']');
        target.insert(target.end(), section.Lines.begin(), section.Lines.end());
        target.emplace_back();
    }
}

void TkvIniFile::Flush()
{
    if (!Modified_)
        return;
    // Nothing can be written here, so only the mark is cleared; the changed lines stay readable in
    // memory.
    if (FileName_.isEmpty() || ReadOnly_) {
        Modified_ = false;
        return;
    }
    // No handle yet: loading found no regular file, or an earlier attempt to open it failed.
    // Opening creates a missing file but not its folder, so the folder comes first.
    if (!File_) {
        ForceFolders(QFileInfo(FileName_).path());
        auto file = std::make_unique<QFile>(FileName_);
        // ReadWrite without Truncate: an existing file is opened as it is and
        // cut to size after writing.
        if (file->open(QIODevice::ReadWrite))
            File_ = std::move(file);
    }
    // Modified stays set on failure: the content is not on disk, and a later
    // Flush tries again from the start.
    if (!File_ || !FlushContent())
        throw EInOutError("Unable to write to " + FileName_.toStdString());
    Modified_ = false;
}

// Rewrites the file in place with what is in memory; comments and other lines dropped by loading
// are not among it. After the first failure the remaining steps are skipped.
bool TkvIniFile::FlushContent()
{
    std::vector<std::string> lines;
    CopyAll(lines);
    bool ok = File_->seek(0);
    for (const auto &line : lines)
        ok = ok && WriteLine(*File_, line);
    ok = ok && File_->flush();
    // Cutting comes last, when the position marks the end of the new content: 60 new bytes over
    // 100 old ones leave a file of 60.
    return ok && File_->resize(File_->pos());
}

} // namespace kv
