// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a saved game: loading never fails, and what was loaded survives
// saving, both into a new file and over the input file itself, and loading again.
#include "fuzz_folder.h"
#include "game/unSimHost.h"
#include "storage/unSaveGame.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace game;
using namespace storage;

namespace {

std::string Folder()
{
    return FuzzFolder("fuzz-savegame");
}

// Loads into a new host and game, so that no value can be left over from the game that was saved.
// Only the colour and occupancy of cells are compared, not their selection or line marks.
void ExpectLoadedAs(const TGame &want, const std::string &path)
{
    TSimHost host;
    TGame game(host);
    LoadGameFile(game, path);
    if (game.Turns != want.Turns || game.Score != want.Score || game.Level != want.Level)
        std::abort();
    if (game.Number() != want.Number() || game.DrawState() != want.DrawState() || game.NextColors != want.NextColors ||
        game.HintUsed != want.HintUsed || game.Relaxed != want.Relaxed)
        std::abort();
    for (std::size_t i = 0; i < game.Board.Cells.size(); ++i)
        if (game.Board.Cells[i].Color != want.Board.Cells[i].Color ||
            game.Board.Cells[i].Occupied != want.Board.Cells[i].Occupied)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input = Folder() + "/in.sav";
    const std::string fresh = Folder() + "/fresh.sav";
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    // A file left by the previous input would turn the first save into an overwrite.
    std::filesystem::remove(fresh);

    TSimHost host;
    TGame game(host);
    LoadGameFile(game, input);
    // These hold whatever the bytes were: the level follows from the turns, the timer runs at that
    // level's period, and the next turn can be asked for.
    if (game.Level != LevelForTurns(game.Turns) || host.GameTimer().Interval() != TurnPeriod(game.Level) ||
        !host.GameTimer().Enabled() || !host.NextEnabled)
        std::abort();

    try {
        // The second save goes over the raw input, so whatever the loader made of those bytes, the
        // saved values must win when the file is read again.
        if (SaveGameFile(game, fresh) != TSaveResult::Saved || SaveGameFile(game, input) != TSaveResult::Saved)
            std::abort();
    } catch (const TProfileWriteError &) {
        std::abort(); // the folder is ours and writable
    }
    // Both files are compared with the same game in memory, which also shows that they agree with
    // each other.
    ExpectLoadedAs(game, fresh);
    ExpectLoadedAs(game, input);
    return 0;
}
