// SPDX-License-Identifier: GPL-3.0-or-later
// settings.ini: the language, the main window's placement and the high scores.
#pragma once

#include "storage/unProfile.h"
#include "storage/unTopList.h"

#include <string>

namespace storage {

struct TSettings {
    std::string Language = "English"; // present but empty reads as ""
    int WindowWidth = 540;
    int WindowHeight = 375;
    int WindowTop = 100;
    int WindowLeft = 100;
    int WindowState = 0; // 0 normal, 1 maximised; other values leave the state alone
    TTopList Top; // keys Pos n, PosLv n, PosSc n, PosNo n, PosHint n (and PosRp n, see WriteSettings) of "Top", n = 1..15
    bool Symbols = false; // "Options"/"Symbols": a symbol on every cube colour
    std::string LastName; // "Options"/"LastName": the name the name dialog offers
    // "Options": the sound, the look and the pause when the game is left.
    bool Muted = false;
    int Volume = 100;              // 0..100, clamped when read
    std::string Theme = "classic"; // a theme's key; an unknown one shows the classic look
    bool PauseWhenInactive = true; // the game pauses when its window loses the focus
    // The relaxed games' table: section "TopRelaxed", keyed as "Top".
    TTopList TopRelaxed;
    bool ShowNext = true; // "Options"/"ShowNext": the panel previews the next drop
    bool Relaxed = false; // "Options"/"Relaxed": the next game is played without the turn clock
    bool ReduceMotion = false; // "Options"/"ReduceMotion": states drawn without glides

    friend bool operator==(const TSettings &, const TSettings &) = default;
};

// Missing keys and invalid numbers give the defaults above.
TSettings ReadSettings(const TProfileFile &file);
TSettings ReadSettings(const std::string &path);

// All 165 keys, in the order "Language", "Top", "System", "Options",
// "TopRelaxed", so a new file has its sections in that order; PosRp n, an
// entry's kept replay, only where an entry has one or the file has the key
// already. The program's own options live in a section of their own, after the
// three it has always had; an older version reads the first three as before
// and leaves the rest.
void WriteSettings(TProfileFile &file, const TSettings &settings);
// Commits: throws TProfileWriteError on failure, leaving the old file whole.
void WriteSettings(const std::string &path, const TSettings &settings);

// What the game stores at close and after a name was entered for the table:
// WriteSettings and a commit under the file's lock (TProfileLock), with the
// tables merged with the ones on disk (MergeTopLists). So a copy of the game
// closed later never drops the results another copy stored meanwhile; the
// other keys follow the last writer. An empty path (no folder to keep the
// file in) fails with "Unable to write to settings.ini".
void SaveSettings(const std::string &path, const TSettings &settings);

} // namespace storage
