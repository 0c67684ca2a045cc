// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a language file: loading never fails on content, lookups agree
// with the loaded sections, and a read-write copy takes a change, writes it
// and reads it back.
#include "fuzz_folder.h"
#include "i18n/kvIniFile.h"
#include "i18n/kvStrUtils.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

QString Folder()
{
    return QString::fromStdString(FuzzFolder("fuzz-inifile"));
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void WriteFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
}

std::string Folded(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

void ExerciseReadOnly(const QString &path)
{
    kv::TkvIniFile ini(path, true);
    std::vector<std::string> sections;
    ini.ReadSectionNames(sections);
    std::unordered_set<std::string> seen;
    for (const auto &section : sections)
        Check(seen.insert(Folded(section)).second); // duplicates were removed

    for (const auto &section : sections) {
        std::vector<std::string> names, pairs;
        ini.ReadNames(section, names);
        ini.ReadPairs(section, pairs);
        for (const auto &name : names) {
            // A named line is found (both defaults give the same value); a
            // line without "=" gives an empty name, which may find nothing.
            const bool found = ini.ReadText(section, name, "A") == ini.ReadText(section, name, "B");
            Check(found || name.empty());
            ini.ReadNumber(section, name, 7);
            ini.ReadFlag(section, name, true);
        }
    }
    ini.ReadText("Strings", "LanguageName", "");
    std::vector<std::string> all;
    ini.CopyAll(all);
    for (const auto &line : all)
        Check(line.find('\r') == std::string::npos && line.find('\n') == std::string::npos);
    Check(!ini.Modified());
}

// Whether a kept entry line would read as a section header once written.
bool HasHeaderLikeEntry(kv::TkvIniFile &ini)
{
    std::vector<std::string> all;
    ini.CopyAll(all);
    bool atHeader = true; // CopyAll: "[name]", the lines, "" for each section
    for (const auto &line : all) {
        if (!atHeader && line.size() >= 2 && line.front() == '[' && line.back() == ']')
            return true;
        atHeader = line.empty();
    }
    return false;
}

void ExerciseReadWrite(const QString &source, const QString &copy)
{
    QFile::remove(copy);
    Check(QFile::copy(source, copy));
    bool ownSection = true;
    {
        kv::TkvIniFile ini(copy, false);
        std::vector<std::string> sections;
        ini.ReadSectionNames(sections);
        for (const auto &section : sections)
            ownSection = ownSection && !kv::SameText(section, "FuzzSection");
        ownSection = ownSection && !HasHeaderLikeEntry(ini);
        if (!sections.empty()) {
            std::vector<std::string> names;
            ini.ReadNames(sections.front(), names);
            if (!names.empty()) {
                ini.EraseEntry(sections.front(), names.front());
            }
        }
        ini.WriteText("FuzzSection", "FuzzKey", "written");
        ini.WriteNumber("FuzzSection", "FuzzNumber", -123);
        ini.Flush();
        Check(!ini.Modified());
    }
    // Lines are written as they were kept; a kept line that reads differently
    // once rewritten ("[a=]  " was trimmed to "[a=]", a header when read
    // again) could move our entry, so such files are not checked.
    if (!ownSection)
        return;
    kv::TkvIniFile again(copy, true);
    Check(again.ReadText("FuzzSection", "FuzzKey", "") == "written");
    Check(again.ReadNumber("FuzzSection", "FuzzNumber", 0) == -123);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QDir(Folder()).filePath(QStringLiteral("input.lng"));
    WriteFile(path, data, size);
    ExerciseReadOnly(path);
    ExerciseReadWrite(path, QDir(Folder()).filePath(QStringLiteral("copy.lng")));
    return 0;
}
