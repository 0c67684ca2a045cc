// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unSaveGame.h"

#include <charconv>
#include <cstdio>
#include <optional>

using game::BoardSize;
using game::TCell;
using game::TColor;
using game::TGame;

namespace storage {

namespace {

constexpr const char *Total = "Total";
constexpr const char *Cells = "Cells";
constexpr int MissingTurns = 1000;

// The keys of numbered games, the preview, the hint flag and relaxed mode.
// Older copies of the game read only Total and Cells and keep this section
// as it is when they save another game over the file; so the section names
// the counters and cells it belongs to (Board), and counts only with them.
constexpr const char *GameSection = "Game";

// Turns, Score and every cell's colour and flag, as they are saved, folded
// into 64 bits with SplitMix64.
std::uint64_t BoardPrint(const TGame &game)
{
    std::uint64_t h = 0;
    const auto fold = [&h](std::uint32_t v) { h = game::SplitMix64(h ^ v); };
    fold(static_cast<std::uint32_t>(game.Turns));
    fold(static_cast<std::uint32_t>(game.Score));
    for (const TCell &cell : game.Board.Cells) {
        fold(cell.Color);
        fold(cell.Occupied ? 1u : 0u);
    }
    return h;
}

std::string Hex64(std::uint64_t v)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

std::string NextKey(std::size_t i) { return "Next" + std::to_string(i + 1); }

// The whole value as an unsigned number below the limit, in decimal; other
// text is missing.
template <class T>
std::optional<T> ParseUnsigned(const std::string &text, int base)
{
    T value{};
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// The game number in decimal, 0 to 4294967295; any other number of the
// file's syntax is taken as its 32-bit pattern, like a colour.
std::optional<std::uint32_t> ParseNumber(const std::string &text)
{
    if (const auto value = ParseUnsigned<std::uint32_t>(text, 10))
        return value;
    int pattern = 0;
    if (ParseProfileInteger(text, pattern))
        return static_cast<std::uint32_t>(pattern);
    return std::nullopt;
}

void SaveDraws(const TGame &game, TProfileFile &file)
{
    file.WriteString(GameSection, "Board", Hex64(BoardPrint(game)));
    file.WriteString(GameSection, "Number", std::to_string(game.Number()));
    file.WriteString(GameSection, "DrawState", Hex64(game.DrawState()));
    for (std::size_t i = 0; i < game.NextColors.size(); ++i)
        file.WriteInteger(GameSection, NextKey(i), static_cast<int>(game.NextColors[i]));
    file.WriteBool(GameSection, "HintUsed", game.HintUsed);
    file.WriteBool(GameSection, "Relaxed", game.Relaxed);
}

// After the counters and cells. A section that belongs to other counters or
// cells reads as missing, and so does each key on its own: a missing number
// is a fresh one, a missing state the start of that number's draws, a
// preview lacking any colour a fresh draw.
void LoadDraws(TGame &game, const TProfileFile &file)
{
    const bool ours = ParseUnsigned<std::uint64_t>(file.ReadString(GameSection, "Board", ""), 16) == BoardPrint(game);
    const auto read = [&](const std::string &key) { return ours ? file.ReadString(GameSection, key, "") : ""; };
    const std::optional<std::uint32_t> stored = ParseNumber(read("Number"));
    const std::uint32_t number = stored ? *stored : game.PickNumber();
    const std::uint64_t state =
        ParseUnsigned<std::uint64_t>(read("DrawState"), 16).value_or(game::GameStartState(number));
    std::optional<std::array<TColor, 6>> next = std::array<TColor, 6>{};
    for (std::size_t i = 0; next && i < next->size(); ++i) {
        int colour = 0;
        if (ParseProfileInteger(read(NextKey(i)), colour))
            (*next)[i] = static_cast<TColor>(colour);
        else
            next.reset();
    }
    game.RestoreDraws(number, state, next);
    int flag = 0;
    game.HintUsed = ParseProfileInteger(read("HintUsed"), flag) && flag != 0;
    game.Relaxed = ParseProfileInteger(read("Relaxed"), flag) && flag != 0;
}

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
    SaveDraws(game, file);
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
    LoadDraws(game, file);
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
