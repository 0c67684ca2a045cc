// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unSettings.h"

#include "game/unRandom.h"

#include <algorithm>
#include <optional>
#include <string>

namespace storage {

namespace {

// Maps TSettings to the keys of a profile file and back, with one pair of helpers serving both
// high-score tables. Reading starts from a default TSettings and passes each current value as the
// fallback. SaveSettings is the path for several running copies: it locks, reads the disk state,
// merges the tables, writes and commits. The path overload of WriteSettings replaces the tables
// without lock or merge.
constexpr const char *Language = "Language";
constexpr const char *Top = "Top";
constexpr const char *System = "System";
constexpr const char *Options = "Options";
constexpr const char *TopRelaxed = "TopRelaxed";

// The numbered keys of one high-score entry, n counting from 1.
struct TTopKeys {
    explicit TTopKeys(int n)
        : name("Pos" + std::to_string(n)), level("PosLv" + std::to_string(n)), score("PosSc" + std::to_string(n)),
          number("PosNo" + std::to_string(n)), hint("PosHint" + std::to_string(n))
    {
    }
    std::string name, level, score, number, hint;
};

// The entry's kept replay (storage/unReplayStore). Written only where an entry
// has one or the file already has the key, so that a table without replays
// keeps the file as it always was.
std::string ReplayKey(int n) { return "PosRp" + std::to_string(n); }

void WriteReplayKey(TProfileFile &file, const char *section, int n, const std::string &replay)
{
    // The fallback is a line break, which a one-line value cannot hold, so a key that is present
    // but empty differs from a missing one. An entry without a replay thus clears an old name that
    // stands in its place, yet adds no key to a file that lacks it.
    constexpr std::string_view absent = "\n";
    if (!replay.empty() || file.ReadString(section, ReplayKey(n), absent) != absent)
        file.WriteString(section, ReplayKey(n), replay);
}

TTopList ReadTable(const TProfileFile &file, const char *section)
{
    TTopList table;
    for (int n = 1; n <= TopCount; ++n) {
        const TTopKeys keys(n);
        // Keys count from 1 and the array from 0, so PosSc1 belongs to table[0]. The entry's own
        // initial values serve as fallbacks for missing keys.
        rec &entry = table[static_cast<std::size_t>(n - 1)];
        entry.name = file.ReadString(section, keys.name, entry.name);
        entry.level = file.ReadInteger(section, keys.level, entry.level);
        entry.score = file.ReadInteger(section, keys.score, entry.score);
        // An empty value, or none in a file from before numbered games: no number.
        entry.number = game::ParseGameNumber(file.ReadString(section, keys.number, ""));
        entry.hint = file.ReadBool(section, keys.hint, entry.hint);
        entry.replay = file.ReadString(section, ReplayKey(n), entry.replay);
    }
    return table;
}

void WriteTable(TProfileFile &file, const char *section, const TTopList &table)
{
    for (int n = 1; n <= TopCount; ++n) {
        const TTopKeys keys(n);
        const rec &entry = table[static_cast<std::size_t>(n - 1)];
        file.WriteString(section, keys.name, entry.name);
        file.WriteInteger(section, keys.level, entry.level);
        file.WriteInteger(section, keys.score, entry.score);
        // The number is optional: no number is written as empty text, while the number 0 is
        // written as "0", so the two stay apart in the file.
        file.WriteString(section, keys.number, entry.number ? std::to_string(*entry.number) : std::string());
        file.WriteInteger(section, keys.hint, entry.hint ? 1 : 0);
        WriteReplayKey(file, section, n, entry.replay);
    }
}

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
    s.Muted = file.ReadBool(Options, "Muted", s.Muted);
    // An edited file may hold any integer: 150 becomes 100 and -5 becomes 0. WriteSettings stores
    // the value unclamped.
    s.Volume = std::clamp(file.ReadInteger(Options, "Volume", s.Volume), 0, 100);
    s.Theme = file.ReadString(Options, "Theme", s.Theme);
    s.PauseWhenInactive = file.ReadBool(Options, "PauseWhenInactive", s.PauseWhenInactive);
    s.Top = ReadTable(file, Top);
    s.TopRelaxed = ReadTable(file, TopRelaxed);
    s.ShowNext = file.ReadBool(Options, "ShowNext", s.ShowNext);
    s.Relaxed = file.ReadBool(Options, "Relaxed", s.Relaxed);
    s.ReduceMotion = file.ReadBool(Options, "ReduceMotion", s.ReduceMotion);
    return s;
}

TSettings ReadSettings(const std::string &path)
{
    return ReadSettings(TProfileFile(path));
}

void WriteSettings(TProfileFile &file, const TSettings &s)
{
    file.WriteString(Language, "Name", s.Language);
    WriteTable(file, Top, s.Top);
    file.WriteInteger(System, "Window_Width", s.WindowWidth);
    file.WriteInteger(System, "Window_Height", s.WindowHeight);
    file.WriteInteger(System, "Window_Top", s.WindowTop);
    file.WriteInteger(System, "Window_Left", s.WindowLeft);
    file.WriteInteger(System, "Window_State", s.WindowState);
    file.WriteInteger(Options, "Symbols", s.Symbols ? 1 : 0);
    file.WriteString(Options, "LastName", s.LastName);
    file.WriteInteger(Options, "Muted", s.Muted ? 1 : 0);
    file.WriteInteger(Options, "Volume", s.Volume);
    file.WriteString(Options, "Theme", s.Theme);
    file.WriteInteger(Options, "PauseWhenInactive", s.PauseWhenInactive ? 1 : 0);
    file.WriteInteger(Options, "ShowNext", s.ShowNext ? 1 : 0);
    file.WriteInteger(Options, "Relaxed", s.Relaxed ? 1 : 0);
    file.WriteInteger(Options, "ReduceMotion", s.ReduceMotion ? 1 : 0);
    WriteTable(file, TopRelaxed, s.TopRelaxed);
}

void WriteSettings(const std::string &path, const TSettings &settings)
{
    TProfileFile file(path);
    WriteSettings(file, settings);
    file.Commit();
}

void SaveSettings(const std::string &path, const TSettings &settings)
{
    // Refused before the lock and the profile are given a path.
    if (path.empty())
        throw TProfileWriteError("settings.ini");
    // Taken before the file is read and, being the first local, released last, after the commit.
    // If the file were read before locking, another copy could store results in between, and this
    // save would drop them.
    const TProfileLock lock(path);
    TProfileFile file(path);
    TSettings merged = settings;
    const TSettings onDisk = ReadSettings(file);
    // Only the two tables are merged; all other values come from the caller. The merge goes into a
    // local copy, so the caller's settings do not gain the entries found on disk and must be read
    // again to show them.
    merged.Top = MergeTopLists(settings.Top, onDisk.Top);
    merged.TopRelaxed = MergeTopLists(settings.TopRelaxed, onDisk.TopRelaxed);
    // Written into the same profile object that was read under the lock, so the merge and the
    // commit work from one state of the file.
    WriteSettings(file, merged);
    file.Commit();
}
} // namespace storage
