// SPDX-License-Identifier: GPL-3.0-or-later
// Saved games: the counters and every cell's colour and occupancy as a profile
// file with the sections "Total" (Level, Turns, Score) and "Cells" (Cell111,
// Cell111V, ... Cell666V: X, Y, Z digits; the V key is the occupied flag),
// then "Game": which counters and cells it belongs to (Board), the game's
// number, where its draws stand, the drawn preview (Next1..Next6), whether a
// hint was used and whether the game is relaxed.
#pragma once

#include "game/unAlgo.h"
#include "storage/unProfile.h"

#include <string>

namespace storage {

enum class TSaveResult {
    Saved,
    MoveDone, // a cube was moved this turn: saving waits for Next or Undo
};

// "Cell" X Y Z, with "V" appended for the occupied flag.
std::string CellKey(int x, int y, int z, bool flag = false);

// Writes the counters and all 216 cells in X, Y, Z order, colour before flag.
// Writes nothing and returns MoveDone while a move of this turn is pending.
TSaveResult SaveGame(const game::TGame &game, TProfileFile &file);
// Reads Turns, Score and the cells (missing or invalid values give Turns 1000,
// Score 0, colour 0, not occupied), then starts the loaded game: the level
// follows from Turns, never from the stored Level. Colours are taken as they
// are, even outside the palette. Then the Game keys: a file without them
// (written by an older copy), or whose section belongs to other counters or
// cells (an older copy saved another game over it), gets a fresh number and
// a fresh preview, and neither hint flag nor relaxed mode.
void LoadGame(game::TGame &game, const TProfileFile &file);

// The game writes about 8 KB. 432 keys with values of the longest length
// that is read (2047) stay below 1 MiB: a larger file holds more than any
// board can need, and reading it whole would stall the game.
constexpr std::size_t MaxSavedGameSize = std::size_t(1) << 20;

// The same on a path; saving commits (throws TProfileWriteError on failure,
// leaving the old file whole). A missing file loads as an empty board. A file
// larger than MaxSavedGameSize, or one that is there but cannot be read (a
// pipe, a device, a folder, no permission), is not loaded
// (TProfileReadError, the game unchanged); neither is written over
// (TProfileWriteError).
TSaveResult SaveGameFile(const game::TGame &game, const std::string &path);
void LoadGameFile(game::TGame &game, const std::string &path);

} // namespace storage
