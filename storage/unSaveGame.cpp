// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unSaveGame.h"

using game::BoardSize;
using game::TCell;
using game::TColor;
using game::TGame;

namespace storage {

namespace {

constexpr const char *Total = "Total";
constexpr const char *Cells = "Cells";
constexpr int MissingTurns = 1000;

} // namespace

std::string CellKey(int x, int y, int z, bool flag)
{
    std::string key = "Cell" + std::to_string(x) + std::to_string(y) + std::to_string(z);
    if (flag)
        key += 'V';
    return key;
}

TSaveResult SaveGame(const TGame &game, TProfileFile &file)
{
    if (game.MoveDone)
        return TSaveResult::MoveDone;
    // Written for the file format only: loading derives the level from Turns.
    file.WriteInteger(Total, "Level", game.Level);
    file.WriteInteger(Total, "Turns", game.Turns);
    file.WriteInteger(Total, "Score", game.Score);
    for (int x = 1; x <= BoardSize; ++x)
        for (int y = 1; y <= BoardSize; ++y)
            for (int z = 1; z <= BoardSize; ++z) {
                const TCell &cell = game.Board(x, y, z);
                // Signed, so that any 32-bit pattern read back comes out the same.
                file.WriteInteger(Cells, CellKey(x, y, z), static_cast<int>(cell.Color));
                file.WriteBool(Cells, CellKey(x, y, z, true), cell.Occupied);
            }
    return TSaveResult::Saved;
}

void LoadGame(TGame &game, const TProfileFile &file)
{
    game.Turns = file.ReadInteger(Total, "Turns", MissingTurns);
    game.Score = file.ReadInteger(Total, "Score", 0);
    for (int x = 1; x <= BoardSize; ++x)
        for (int y = 1; y <= BoardSize; ++y)
            for (int z = 1; z <= BoardSize; ++z) {
                TCell &cell = game.Board(x, y, z);
                cell.Color = static_cast<TColor>(file.ReadInteger(Cells, CellKey(x, y, z), 0));
                cell.Occupied = file.ReadBool(Cells, CellKey(x, y, z, true), false);
            }
    game.StartLoadedGame();
}

TSaveResult SaveGameFile(const TGame &game, const std::string &path)
{
    TProfileFile file(path, MaxSavedGameSize);
    const TSaveResult result = SaveGame(game, file);
    if (result == TSaveResult::Saved)
        file.Commit();
    return result;
}

void LoadGameFile(TGame &game, const std::string &path)
{
    const TProfileFile file(path, MaxSavedGameSize);
    if (file.TooLarge())
        throw TProfileReadError(path, LargerThan(file.MaxSize()));
    // Not taken for a missing file: an empty board would replace the game.
    if (file.Unreadable())
        throw TProfileReadError(path, file.ReadError());
    LoadGame(game, file);
}

} // namespace storage
