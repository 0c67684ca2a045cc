// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unSettings.h"

namespace storage {

namespace {

constexpr const char *Language = "Language";
constexpr const char *Top = "Top";
constexpr const char *System = "System";
constexpr const char *Options = "Options";

// The numbered keys of one high-score entry, n counting from 1.
struct TTopKeys {
    explicit TTopKeys(int n)
        : name("Pos" + std::to_string(n)), level("PosLv" + std::to_string(n)), score("PosSc" + std::to_string(n))
    {
    }
    std::string name, level, score;
};

} // namespace

TSettings ReadSettings(const TProfileFile &file)
{
    TSettings s;
    s.Language = file.ReadString(Language, "Name", s.Language);
    s.WindowWidth = file.ReadInteger(System, "Window_Width", s.WindowWidth);
    s.WindowHeight = file.ReadInteger(System, "Window_Height", s.WindowHeight);
    s.WindowTop = file.ReadInteger(System, "Window_Top", s.WindowTop);
    s.WindowLeft = file.ReadInteger(System, "Window_Left", s.WindowLeft);
    s.WindowState = file.ReadInteger(System, "Window_State", s.WindowState);
    s.Symbols = file.ReadBool(Options, "Symbols", s.Symbols);
    s.LastName = file.ReadString(Options, "LastName", s.LastName);
    s.ReduceMotion = file.ReadBool(Options, "ReduceMotion", s.ReduceMotion);
    for (int n = 1; n <= TopCount; ++n) {
        const TTopKeys keys(n);
        rec &entry = s.Top[static_cast<std::size_t>(n - 1)];
        entry.name = file.ReadString(Top, keys.name, entry.name);
        entry.level = file.ReadInteger(Top, keys.level, entry.level);
        entry.score = file.ReadInteger(Top, keys.score, entry.score);
    }
    return s;
}

TSettings ReadSettings(const std::string &path)
{
    return ReadSettings(TProfileFile(path));
}

void WriteSettings(TProfileFile &file, const TSettings &s)
{
    file.WriteString(Language, "Name", s.Language);
    for (int n = 1; n <= TopCount; ++n) {
        const TTopKeys keys(n);
        const rec &entry = s.Top[static_cast<std::size_t>(n - 1)];
        file.WriteString(Top, keys.name, entry.name);
        file.WriteInteger(Top, keys.level, entry.level);
        file.WriteInteger(Top, keys.score, entry.score);
    }
    file.WriteInteger(System, "Window_Width", s.WindowWidth);
    file.WriteInteger(System, "Window_Height", s.WindowHeight);
    file.WriteInteger(System, "Window_Top", s.WindowTop);
    file.WriteInteger(System, "Window_Left", s.WindowLeft);
    file.WriteInteger(System, "Window_State", s.WindowState);
    file.WriteInteger(Options, "Symbols", s.Symbols ? 1 : 0);
    file.WriteString(Options, "LastName", s.LastName);
    file.WriteInteger(Options, "ReduceMotion", s.ReduceMotion ? 1 : 0);
}

void WriteSettings(const std::string &path, const TSettings &settings)
{
    TProfileFile file(path);
    WriteSettings(file, settings);
    file.Commit();
}

void SaveSettings(const std::string &path, const TSettings &settings)
{
    if (path.empty())
        throw TProfileWriteError("settings.ini");
    const TProfileLock lock(path);
    TProfileFile file(path);
    TSettings merged = settings;
    merged.Top = MergeTopLists(settings.Top, ReadSettings(file).Top);
    WriteSettings(file, merged);
    file.Commit();
}
} // namespace storage
